#!/usr/bin/env bash
# Configures and builds into build/ (Release with debug info). As many compile jobs
# as there are processors, but no more than the free memory holds (about 700 MB
# each for the window sources), so a busy machine slows the build instead of
# killing compilers.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
available_kb=$(awk '/^MemAvailable:/ { print $2 }' /proc/meminfo 2>/dev/null || echo 0)
if [ "${available_kb:-0}" -gt 0 ]; then
  by_memory=$((available_kb / 700000))
  [ "$by_memory" -ge 1 ] || by_memory=1
  [ "$by_memory" -lt "$jobs" ] && jobs=$by_memory
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --parallel "$jobs"
