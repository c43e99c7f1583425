#!/usr/bin/env bash
# The trace grid on a trace of a million 600-byte records (600 MB).
#   bench/bench_grid.sh [BUILD_DIR]   (default: build)
# Generates bench/out/trace_1m.dat when missing, then opens the main window on it
# offscreen, goes to the last row and paints it, and scrolls one page: prints the
# wall time, the peak resident memory and the records each step read.
set -euo pipefail
. "$(dirname "$0")/lib.sh" "$@"
out="$root/bench/out"
trace="$out/trace_1m.dat"

need_built "bench_grid and lumetra-bench-gen" "$bin/bench_grid" "$bin/lumetra-bench-gen"
mkdir -p "$out"
if [ ! -f "$trace" ]; then
  "$bin/lumetra-bench-gen" trace "$trace" 1000000
fi
echo "trace: $trace, $(stat -c %s "$trace") bytes"
cat "$trace" >/dev/null  # the page cache warm, as after the traced program wrote it
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
QT_QPA_PLATFORM=offscreen "$bin/bench_grid" "$trace"
