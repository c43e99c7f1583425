#!/usr/bin/env bash
# The cross reference against reading the same files with cat.
#   bench/bench_xref.sh [BUILD_DIR]   (default: build)
# Generates bench/out/scan/ (1,000 files, over a million lines) when missing, then
# times cat of every source file to /dev/null and `lumetra-cli xref` (both reading
# passes, the tables, both work files) with its report to /dev/null as text and as
# CSV rows, and prints the times, their ratios to cat, the CPU time (user+sys, which
# the wall time hides when several threads work) and the peak resident memory;
# then the same on a project of half the files, to show how memory grows with it.
set -euo pipefail
. "$(dirname "$0")/lib.sh" "$@"
out="$root/bench/out/scan"
half="$root/bench/out/xref-half"

need_built "lumetra-cli and lumetra-bench-gen" "$bin/lumetra-cli" "$bin/lumetra-bench-gen"
[ -f "$out/BENCH.MAK" ] || "$bin/lumetra-bench-gen" project "$out"
[ -f "$half/BENCH.MAK" ] || "$bin/lumetra-bench-gen" project "$half" 500

home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT

run_xref() {  # DIR FORMAT: sets xref_time, xref_cpu and xref_rss
  local a b
  a=$(now)
  LUMETRA_HOME="$home" /usr/bin/time -v -o "$home/time.txt" \
    "$bin/lumetra-cli" xref "$1/BENCH.MAK" --format "$2" >/dev/null 2>"$home/err.txt" || {
    cat "$home/err.txt" >&2
    exit 1
  }
  b=$(now)
  xref_time=$(elapsed "$a" "$b")
  xref_rss=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$home/time.txt")
  xref_cpu=$(awk -F': ' '/User time/ { u = $2 } /System time/ { s = $2 } END { printf "%.2f+%.2f", u, s }' \
    "$home/time.txt")
}

for dir in "$out" "$half"; do
  describe_project "$dir" "$(basename "$dir")"
  files=("$dir"/*.BAS "$dir"/*.FRM)
  cat "${files[@]}" >/dev/null
  a=$(now)
  cat "${files[@]}" >/dev/null
  b=$(now)
  cat_time=$(elapsed "$a" "$b")
  printf "  %-12s %8s s\n" "cat" "$cat_time"
  for format in text csv; do
    run_xref "$dir" "$format"
    printf "  %-12s %8s s   ratio to cat %6.2f   cpu %s s   peak memory %s kB\n" "xref $format" \
      "$xref_time" "$(awk -v t="$xref_time" -v c="$cat_time" 'BEGIN { print t / c }')" "$xref_cpu" \
      "$xref_rss"
  done
  echo "  work files: $(du -ch "$dir"/PROCXREF.DAT "$dir"/VARXREF.DAT | tail -1 | cut -f1)"
done
