#!/usr/bin/env bash
# How long lumetra-cli takes to start and how much memory it holds doing nothing
# much: `--version`, and `scan` of a one-file project (a command that prints no PDF).
#   bench/bench_startup.sh [BUILD_DIR]   (default: build)
# Each is paired with /bin/true, which costs the same fork and exec. Goals: the
# median time above /bin/true at most 2 ms, the peak memory at most 5 MB.
set -euo pipefail
. "$(dirname "$0")/lib.sh" "$@"
need_built "lumetra-cli" "$bin/lumetra-cli"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
printf 'MAIN.BAS\r\n' >"$home/ONE.MAK"
printf 'Option Explicit\r\nSub Main ()\r\nEnd Sub\r\n' >"$home/MAIN.BAS"
bench_pairs=${BENCH_PAIRS:-21}

nothing() { measured /bin/true; }
for args in "--version" "scan $home/ONE.MAK"; do
  # shellcheck disable=SC2086
  cli() { measured env LUMETRA_HOME="$home" "$bin/lumetra-cli" $args; }
  pairs "lumetra-cli $args" - no_prepare nothing cli
  awk -v t="$pair_tool" -v b="$pair_base" -v r="$pair_rss" 'BEGIN {
    d = (t - b) * 1000
    printf "  %-28s %.2f ms above /bin/true  %s;  peak %.1f MB  %s\n", "", d,
      (d <= 2 ? "GOAL MET (<= 2 ms)" : "GOAL MISSED (<= 2 ms)"), r / 1024,
      (r <= 5120 ? "GOAL MET (<= 5 MB)" : "GOAL MISSED (<= 5 MB)") }'
done
