#!/usr/bin/env bash
# Checks the one-way layers on the built libraries: no library uses a function or
# object that only a library on its own floor or above it defines (a declaration in
# a lower layer whose definition sits higher up links, but is an upward call).
#   scripts/check-links.sh LIB... [-- LIB... ]...
# The libraries come floor by floor, lowest first, floors separated by "--"; two
# libraries of one floor (the engines side by side) may not use each other either.
# Prints every offending symbol as "LIBRARY uses SYMBOL, defined in LIBRARY" and
# exits 1; exits 0 when clean.
set -euo pipefail

declare -A floor_of
floor=0
libraries=()
for arg in "$@"; do
  if [ "$arg" = "--" ]; then
    floor=$((floor + 1))
    continue
  fi
  floor_of[$arg]=$floor
  libraries+=("$arg")
done

defined=$(mktemp)
trap 'rm -f "$defined"' EXIT
# Strong definitions only (code, data, read-only data, bss): inline functions and
# template instances are weak and may be defined by every library that uses them.
for lib in "${libraries[@]}"; do
  nm --defined-only "$lib" 2>/dev/null | awk -v lib="$lib" '$2 ~ /^[TDBR]$/ { print $3, lib }'
done | sort -u >"$defined"

status=0
for lib in "${libraries[@]}"; do
  while read -r symbol owner; do
    [ "$owner" = "$lib" ] && continue
    if ((floor_of[$owner] >= floor_of[$lib])); then
      echo "$(basename "$lib") uses $(echo "$symbol" | c++filt), defined in $(basename "$owner")"
      status=1
    fi
  done < <(nm --undefined-only "$lib" 2>/dev/null | awk '$1 == "U" { print $2 }' | sort -u |
    join - "$defined")
done
exit $status
