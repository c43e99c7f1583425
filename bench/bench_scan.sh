#!/usr/bin/env bash
# The project-load scan against reading the same files with cat.
#   bench/bench_scan.sh [BUILD_DIR]   (default: build)
# Generates bench/out/scan/ (1,000 files, over a million lines) when missing, then
# times, in one run, cat of every source file to /dev/null and `lumetra-cli scan`,
# and prints both times, their ratio and the scan's peak resident memory.
set -euo pipefail
. "$(dirname "$0")/lib.sh" "$@"
out="$root/bench/out/scan"

need_built "lumetra-cli and lumetra-bench-gen" "$bin/lumetra-cli" "$bin/lumetra-bench-gen"
if [ ! -f "$out/BENCH.MAK" ]; then
  "$bin/lumetra-bench-gen" project "$out"
fi
# The warnings go to LUMTR96.INI; start from none so every run does the same work.
rm -f "$out/LUMTR96.INI"

describe_project "$out"
files=("$out"/*.BAS "$out"/*.FRM)

cat "${files[@]}" >/dev/null  # warm the page cache for both runs

t0=$(now)
cat "${files[@]}" >/dev/null
t1=$(now)
# A private program directory so the run leaves the user's CURPROJ.INI alone.
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
LUMETRA_HOME="$home" /usr/bin/time -v -o "$home/time.txt" \
  "$bin/lumetra-cli" scan "$out/BENCH.MAK" >"$home/scan.txt" 2>"$home/scan.err"
t2=$(now)

head -2 "$home/scan.txt"
awk -v a="$t0" -v b="$t1" -v c="$t2" 'BEGIN {
  printf "cat:  %.3f s\nscan: %.3f s\nratio scan/cat: %.2f\n", b - a, c - b, (c - b) / (b - a) }'
grep "Maximum resident set size" "$home/time.txt"
