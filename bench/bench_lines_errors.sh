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
. "$(dirname "$0")/lib.sh" "$@"
out="$root/bench/out/lines_errors"
src="$out/source"

need_built "lumetra-cli and lumetra-bench-gen" "$bin/lumetra-cli" "$bin/lumetra-bench-gen"
if [ ! -f "$src/BENCH.MAK" ]; then
  "$bin/lumetra-bench-gen" project "$src"
fi
rm -f "$src/LUMTR96.INI"

describe_project "$src"

# A private program directory so the runs leave the user's CURPROJ.INI alone.
home="$(mktemp -d)"
trap 'rm -rf "$home" "$out"/work-*' EXIT
rm -rf "$out"/work-*

time_baselines "$src" "$out/work" 14

cli_env=(LUMETRA_HOME="$home")

# run NAME FROM-DIR WORK-DIR COMMAND...: time_cli, then a line of times and ratios.
run() {
  time_cli "$@"
  printf "%-14s %8s s   ratio to cp %6.2f   cpu user+sys %s s   cpu/cp %5.2f   peak RSS %6d kB   %s\n" \
    "$1" "$run_time" "$(awk -v t="$run_time" -v c="$cp_time" 'BEGIN { print t / c }')" "$run_cpu" \
    "$(awk -v c="$cp_time" -v u="$run_cpu" 'BEGIN { split(u, p, "+"); print (p[1] + p[2]) / c }')" \
    "$run_rss" "$run_out"
}

run "lines add" "$src" "$out/work-la" lines add
run "lines remove" "$out/work-la" "$out/work-lr" lines remove
run "errors add" "$src" "$out/work-ea" errors add
run "errors remove" "$out/work-ea" "$out/work-er" errors remove
same_as "$src" "$out/work-lr" "lines"
same_as "$src" "$out/work-er" "errors"
