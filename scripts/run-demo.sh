#!/usr/bin/env bash
# Installs what is missing, builds, copies the demo project to a scratch directory
# (the original stays clean) and opens the desktop program on it. Without a display
# it runs the main job through lumetra-cli on the scratch copy instead. The scratch
# directories are removed when the script ends, however it ends.
# LUMETRA_BIN=DIR uses the programs in DIR as they are: no install, no build.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ -n "${LUMETRA_BIN:-}" ]; then
  bin="$LUMETRA_BIN"
else
  "$root/scripts/install-deps.sh"
  "$root/scripts/build.sh"
  bin="$root/build/bin"
fi

scratch="" home="" program=""
cleanup() {
  if [ -n "$program" ]; then kill "$program" 2>/dev/null || true; wait "$program" 2>/dev/null || true; fi
  rm -rf -- ${scratch:+"$scratch"} ${scratch:+"$scratch.orig"} ${home:+"$home"}
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

scratch="$(mktemp -d "${TMPDIR:-/tmp}/lumetra-demo.XXXXXX")"
cp -r "$root/examples/demo/." "$scratch/"
project="$scratch/DEMO.MAK"
echo "Demo project copied to $scratch (removed when this script ends)"

# A program directory of the demo's own: a CURPROJ.INI left by another run (or by
# the build tree's program) never chooses the project or the preferences, and a
# copy started elsewhere is not the one this start hands over to.
home="$(mktemp -d "${TMPDIR:-/tmp}/lumetra-home.XXXXXX")"
cp "$bin/LUMTR96.BAS" "$bin/LUMTR96.HLP" "$home/"
export LUMETRA_HOME="$home"
echo "Program directory (CURPROJ.INI) for this demo: $home"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "Opening the window on display ${DISPLAY:-$WAYLAND_DISPLAY}; Ctrl+C here (or File > Exit) ends it."
  if [ -n "${XAUTHORITY:-}" ]; then
    echo "A screenshot from another terminal:" \
         "DISPLAY=$DISPLAY XAUTHORITY=$XAUTHORITY import -window root lumetra.png"
  fi
  # Not exec: the script stays to remove the scratch copy when the window closes.
  "$bin/lumetra" "$project" &
  program=$!
  status=0
  wait "$program" || status=$?
  program=""
  exit "$status"
fi

echo "No display: running the main job with lumetra-cli on the copy."
cli="$bin/lumetra-cli"
cp -r "$scratch" "$scratch.orig"
set -x
"$cli" scan "$project"
"$cli" show "$project" 1 15
"$cli" times "$project"
"$cli" trace add "$project"
"$cli" trace remove "$project"
set +x
if diff -r -q -x LUMTR96.INI -x 'LUMTR96.DAT' "$scratch.orig" "$scratch" >/dev/null; then
  echo "Trace code added and removed: every source file is back byte for byte."
else
  echo "Warning: the project differs after removing trace code:" >&2
  diff -r -q -x LUMTR96.INI "$scratch.orig" "$scratch" >&2 || true
fi
echo "To open the window, run this script on a display, or headless: xvfb-run -a $0"
