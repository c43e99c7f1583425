#!/bin/sh
# wine_prefix.sh setup|cleanup DIR: makes a fresh Wine prefix in DIR for the Wine
# tests (wineboot -i, bounded), or stops its wineserver and removes it.
set -u
dir=$2
wine=$(command -v wine || command -v wine64 || { [ -x /usr/lib/wine/wine64 ] && echo /usr/lib/wine/wine64; })
[ -n "$wine" ] || { echo "wine_prefix.sh: Wine is not installed (package wine64)" >&2; exit 1; }
server=$(command -v wineserver || { [ -x /usr/lib/wine/wineserver ] && echo /usr/lib/wine/wineserver; })
export WINEPREFIX="$dir" WINEDEBUG=-all
case $1 in
  setup)
    [ -n "$server" ] && "$server" -k 2>/dev/null
    rm -rf "$dir"
    # wineboot needs no display; without one it sets up the prefix all the same.
    DISPLAY= timeout 90 "$wine" wineboot -i >/dev/null 2>&1
    [ -n "$server" ] && timeout 30 "$server" -w
    [ -d "$dir/dosdevices" ] || { echo "wine_prefix.sh: wineboot made no prefix in $dir" >&2; exit 1; } ;;
  cleanup)
    [ -n "$server" ] && "$server" -k 2>/dev/null
    rm -rf "$dir" ;;
esac
exit 0
