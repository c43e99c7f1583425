#!/usr/bin/env bash
# The trace grid: the main window started (offscreen) on a trace of 4,000,000
# 600-byte records (2.4 GB) against the same start on a trace of 10 records.
#   bench/bench_grid.sh [BUILD_DIR]   (default: build)
# Each run is the whole bench_grid process: open the window on the trace, go to the
# last row, paint it, scroll one page up (it fails when a page reads more records
# than it shows). Goal: the median ratio at most 1.2 and the peak memory flat (the
# big trace's peak at most 1.2x the small one's).
set -euo pipefail
. "$(dirname "$0")/lib.sh" "$@"
out="$root/bench/out"

need_built "bench_grid and lumetra-bench-gen" "$bin/bench_grid" "$bin/lumetra-bench-gen"
mkdir -p "$out"
[ -f "$out/trace_4m.dat" ] || "$bin/lumetra-bench-gen" trace "$out/trace_4m.dat" 4000000
[ -f "$out/trace_10.dat" ] || "$bin/lumetra-bench-gen" trace "$out/trace_10.dat" 10
cat "$out/trace_4m.dat" >/dev/null  # the page cache warm, as after the traced program wrote it
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
export QT_QPA_PLATFORM=offscreen

small() { measured "$bin/bench_grid" "$out/trace_10.dat"; }
big() { measure_out="$out/grid_4m.txt" measured "$bin/bench_grid" "$out/trace_4m.dat"; }
pairs "grid start, 4M vs 10 records" 1.2 no_prepare small big
big_rss=$pair_rss
pairs "grid start, 10 vs 10 records" - no_prepare small small
awk -v b="$big_rss" -v s="$pair_rss" 'BEGIN { printf "  peak memory 4M %d kB, 10 records %d kB: ratio %.2f  %s\n",
  b, s, b / s, (b <= 1.2 * s ? "GOAL MET (<= 1.2x)" : "GOAL MISSED (<= 1.2x)") }'
sed 's/^/  4M: /' "$out/grid_4m.txt"
