#!/bin/sh
# mainwin_window.sh LUMETRA SOURCE_DIR: under an X display, starts the desktop
# program on a copy of the demo project with a prepared program directory, checks
# that the main window appears, and that a second copy hands over and ends.
set -u
lumetra=$1
source_dir=$2
program_dir=$(dirname "$lumetra")
title="Lumetra 96  -  Visual Basic Programmer's Utility"

work=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

cp -r "$source_dir/examples/demo" "$work/demo"
mkdir -p "$work/home" "$work/windows/system" "$work/xdg" "$work/config"
chmod 700 "$work/xdg"
cp "$program_dir/LUMTR96.BAS" "$program_dir/LUMTR96.HLP" "$work/home/"
# Not a first run (no welcome messages); no question on closing.
printf '[User Preferences]\r\nWindowsSounds=0\r\nConfirm On Exit=0\r\n' >"$work/home/CURPROJ.INI"

export LUMETRA_HOME="$work/home"
export LUMETRA_WINDOWS_DIR="$work/windows"
export LUMETRA_SYSTEM_DIR="$work/windows/system"
export WINEPREFIX="$work/no-prefix"
export XDG_RUNTIME_DIR="$work/xdg"
export XDG_CONFIG_HOME="$work/config"

"$lumetra" "$work/demo/DEMO.MAK" >"$work/first.log" 2>&1 &
pid=$!

if ! timeout 30 xdotool search --sync --onlyvisible --name "^$title\$" >"$work/windows.txt"; then
  echo "FAIL: no window titled '$title' appeared" >&2
  cat "$work/first.log" >&2
  exit 1
fi
echo "window $(head -n 1 "$work/windows.txt") titled '$title'"

# A second copy asks the first to show itself and ends at once, successfully.
if ! timeout 20 "$lumetra" "$work/demo/DEMO.MAK" >"$work/second.log" 2>&1; then
  echo "FAIL: the second copy did not end by handing over" >&2
  cat "$work/second.log" >&2
  exit 1
fi
if ! kill -0 "$pid" 2>/dev/null; then
  echo "FAIL: the first copy ended" >&2
  exit 1
fi
echo "second copy handed over"
exit 0
