#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, and runs every test
# (window tests offscreen, whole-process tests under their own Xvfb) twice: in
# build/, and in build-asan/ built with AddressSanitizer and UBSan, where any
# finding fails its test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh build -DLUMETRA_WERROR=ON
scripts/build.sh build-asan -DLUMETRA_WERROR=ON -DLUMETRA_SANITIZE=address,undefined
(cd build && ctest --output-on-failure --parallel "$(nproc)" --timeout 300)
# The leaks the system libraries keep until exit under Qt are suppressed by name
# (tests/sanitizer/lsan.supp); every other leak and every error fails the test.
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizer/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1"
(cd build-asan && ctest --output-on-failure --parallel "$(nproc)" --timeout 300)
