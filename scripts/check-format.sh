#!/usr/bin/env bash
# Checks that every C++ source and header of the repository is as clang-format
# (.clang-format at the top) writes it; prints the files that are not and exits 1.
#   scripts/check-format.sh            check
#   scripts/check-format.sh --fix      rewrite the files that differ
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "check-format.sh: clang-format is not installed" >&2; exit 1; }
status=0
while IFS= read -r file; do
  if [ "${1:-}" = "--fix" ]; then
    clang-format -i "$file"
  elif ! clang-format "$file" | cmp -s - "$file"; then
    echo "$file: not as clang-format writes it (scripts/check-format.sh --fix)"
    status=1
  fi
done < <(git ls-files -co --exclude-standard -- '*.cpp' '*.h' | grep -v -E '^(build[^/]*|bench/out)/')
exit $status
