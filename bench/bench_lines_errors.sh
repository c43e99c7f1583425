#!/usr/bin/env bash
# Line numbers and error code on a large project against copying it with cp.
#   bench/bench_lines_errors.sh [BUILD_DIR]   (default: build)
# Generates bench/out/lines_errors/source/ (1,000 files, over a million lines) when
# missing. Then, in one run: `cp -r` of the project, and each of `lines add`,
# `lines remove`, `errors add`, `errors remove` on a fresh copy (the removals on a
# copy of what the matching add left), with times, ratios to cp and peak resident
# memory. Each removal must give back the generated project byte for byte.
# Every rewritten file replaces its original by one rename; the cpu column shows
# the work itself, and "cpu/cp" compares it with the time of cp -r. The elapsed
# time also holds the wait for the disk: the settings file written at the end is
# flushed (fsync), and on ext4 that commits the journal with the rewritten files'
# data, which cp -r leaves in the page cache.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
bin="$build/bin"
out="$root/bench/out/lines_errors"
src="$out/source"

for tool in "$bin/lumetra-cli" "$bin/lumetra-bench-gen"; do
  if [ ! -x "$tool" ]; then
    echo "missing $tool: build the targets lumetra-cli and lumetra-bench-gen first" >&2
    exit 1
  fi
done
if [ ! -f "$src/BENCH.MAK" ]; then
  "$bin/lumetra-bench-gen" project "$src"
fi
rm -f "$src/LUMTR96.INI"

files=("$src"/*.BAS "$src"/*.FRM)
echo "files: ${#files[@]}, lines: $(cat "${files[@]}" | wc -l), bytes: $(cat "${files[@]}" | wc -c)"

# A private program directory so the runs leave the user's CURPROJ.INI alone.
home="$(mktemp -d)"
trap 'rm -rf "$home" "$out"/work-*' EXIT
rm -rf "$out"/work-*
cat "${files[@]}" >/dev/null  # warm the page cache

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }

t0=$(now)
cp -r "$src" "$out/work-cp"
t1=$(now)
cp_time=$(elapsed "$t0" "$t1")
printf "%-14s %8s s\n" "cp -r" "$cp_time"

# run NAME FROM-DIR WORK-DIR COMMAND...: copies FROM-DIR to WORK-DIR (not timed),
# then times lumetra-cli COMMAND on the copy's project file.
run() {
  local name="$1" from="$2" work="$3"
  shift 3
  cp -r "$from" "$work"
  rm -f "$work/LUMTR96.INI"
  local a b
  a=$(now)
  LUMETRA_HOME="$home" /usr/bin/time -v -o "$home/time.txt" \
    "$bin/lumetra-cli" "$@" "$work/BENCH.MAK" >"$home/out.txt" 2>"$home/err.txt" || {
    echo "$name failed:" >&2
    cat "$home/err.txt" >&2
    exit 1
  }
  b=$(now)
  local t rss
  t=$(elapsed "$a" "$b")
  rss=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$home/time.txt")
  cpu=$(awk -F': ' '/User time/ { u = $2 } /System time/ { s = $2 } END { printf "%.2f+%.2f", u, s }' \
    "$home/time.txt")
  printf "%-14s %8s s   ratio to cp %6.2f   cpu user+sys %s s   cpu/cp %5.2f   peak RSS %6d kB   %s\n" \
    "$name" "$t" "$(awk -v t="$t" -v c="$cp_time" 'BEGIN { print t / c }')" "$cpu" \
    "$(awk -v c="$cp_time" -v u="$cpu" 'BEGIN { split(u, p, "+"); print (p[1] + p[2]) / c }')" \
    "$rss" "$(tr -s '\r\n' ' ' <"$home/out.txt")"
}

# The same bytes as the generated project, apart from the settings file the CLI writes.
same_as_source() {
  rm -f "$1/LUMTR96.INI"
  if diff -r -q "$src" "$1" >/dev/null; then
    echo "  $2: round trip gives back every byte"
  else
    echo "  $2: round trip DIFFERS" >&2
    exit 1
  fi
}

run "lines add" "$src" "$out/work-la" lines add
run "lines remove" "$out/work-la" "$out/work-lr" lines remove
run "errors add" "$src" "$out/work-ea" errors add
run "errors remove" "$out/work-ea" "$out/work-er" errors remove
same_as_source "$out/work-lr" "lines"
same_as_source "$out/work-er" "errors"
