#!/usr/bin/env bash
# Trace code on a large project against copying it with cp.
#   bench/bench_trace.sh [BUILD_DIR]   (default: build)
# Generates bench/out/trace/source/ (1,000 files, over a million lines) and
# bench/out/trace/long/ (100 files ten times as long, the same lines in all) when
# missing. Then, in one run: `cp -r` of the project, `trace add` on a fresh copy
# and `trace remove` on a copy of what the add left, with times, ratios to cp and
# peak resident memory; the removal must give back the project byte for byte. The
# long-file project shows that memory does not grow with the size of a file.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
bin="$build/bin"
out="$root/bench/out/trace"

for tool in "$bin/lumetra-cli" "$bin/lumetra-bench-gen" "$bin/LUMTR96.BAS"; do
  if [ ! -e "$tool" ]; then
    echo "missing $tool: build the targets lumetra-cli and lumetra-bench-gen first" >&2
    exit 1
  fi
done
[ -f "$out/source/BENCH.MAK" ] || "$bin/lumetra-bench-gen" project "$out/source"
[ -f "$out/long/BENCH.MAK" ] || "$bin/lumetra-bench-gen" project "$out/long" 100 11000

# A private program directory (the master module, our own CURPROJ.INI).
home="$(mktemp -d)"
cp "$bin/LUMTR96.BAS" "$home/"
trap 'rm -rf "$home" "$out"/work-*' EXIT
rm -rf "$out"/work-*

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }

# run NAME FROM-DIR WORK-DIR COMMAND...: copies FROM-DIR to WORK-DIR (not timed),
# then times lumetra-cli COMMAND on the copy's project file.
run() {
  local name="$1" from="$2" work="$3"
  shift 3
  cp -r "$from" "$work"
  rm -f "$work/LUMTR96.INI"
  local a b t rss cpu
  a=$(now)
  LUMETRA_HOME="$home" XDG_CONFIG_HOME="$home" /usr/bin/time -v -o "$home/time.txt" \
    "$bin/lumetra-cli" "$@" "$work/BENCH.MAK" >"$home/out.txt" 2>"$home/err.txt" || {
    echo "$name failed:" >&2
    cat "$home/err.txt" >&2
    exit 1
  }
  b=$(now)
  t=$(elapsed "$a" "$b")
  rss=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$home/time.txt")
  cpu=$(awk -F': ' '/User time/ { u = $2 } /System time/ { s = $2 } END { printf "%.2f+%.2f", u, s }' \
    "$home/time.txt")
  printf "%-22s %8s s   ratio to cp %6.2f   cpu user+sys %s s   peak RSS %6d kB   %s\n" \
    "$name" "$t" "$(awk -v t="$t" -v c="$cp_time" 'BEGIN { print t / c }')" "$cpu" "$rss" \
    "$(tr -s '\r\n' ' ' <"$home/out.txt")"
}

same_as() {
  rm -f "$2/LUMTR96.INI"
  if diff -r -q "$1" "$2" >/dev/null; then
    echo "  $3: round trip gives back every byte"
  else
    echo "  $3: round trip DIFFERS" >&2
    exit 1
  fi
}

for project in source long; do
  src="$out/$project"
  rm -f "$src/LUMTR96.INI"
  files=("$src"/*.BAS "$src"/*.FRM)
  echo "$project: files: ${#files[@]}, lines: $(cat "${files[@]}" | wc -l), bytes: $(cat "${files[@]}" | wc -c)"
  cat "${files[@]}" >/dev/null  # warm the page cache

  t0=$(now)
  cp -r "$src" "$out/work-cp-$project"
  t1=$(now)
  cp_time=$(elapsed "$t0" "$t1")
  printf "%-22s %8s s\n" "cp -r" "$cp_time"

  run "trace add ($project)" "$src" "$out/work-add-$project" trace add
  run "trace remove ($project)" "$out/work-add-$project" "$out/work-rm-$project" trace remove
  same_as "$src" "$out/work-rm-$project" "trace ($project)"
  rm -rf "$out"/work-*
done
