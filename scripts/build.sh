#!/usr/bin/env bash
# Configures and builds (Release with debug info).
#   scripts/build.sh [BUILD_DIR [CMAKE_OPTION...]]   (default: build/)
# e.g. scripts/build.sh build-asan -DLUMETRA_SANITIZE=address,undefined
# As many compile jobs as there are processors, but no more than the free memory
# holds (about 700 MB each for the window sources), so a busy machine slows the
# build instead of killing compilers.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build}"
[ $# -gt 0 ] && shift
jobs=$(nproc)
available_kb=$(awk '/^MemAvailable:/ { print $2 }' /proc/meminfo 2>/dev/null || echo 0)
if [ "${available_kb:-0}" -gt 0 ]; then
  by_memory=$((available_kb / 700000))
  [ "$by_memory" -ge 1 ] || by_memory=1
  [ "$by_memory" -lt "$jobs" ] && jobs=$by_memory
fi
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$dir" --parallel "$jobs"
