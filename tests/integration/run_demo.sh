#!/usr/bin/env bash
# scripts/run-demo.sh with the built programs leaves no scratch directory behind:
# without a display after the lumetra-cli run, with one when it is stopped while
# the window is open (and the window goes with it).
#   run_demo.sh BIN_DIR SOURCE_DIR   (run under run_with_xvfb.sh)
set -uo pipefail
bin="$1" src="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
mkdir -p "$work/tmp" "$work/windows/system" "$work/xdg" "$work/config"
chmod 700 "$work/xdg"
export LUMETRA_BIN="$bin" TMPDIR="$work/tmp"
export LUMETRA_WINDOWS_DIR="$work/windows" LUMETRA_SYSTEM_DIR="$work/windows/system"
export WINEPREFIX="$work/no-prefix" XDG_RUNTIME_DIR="$work/xdg" XDG_CONFIG_HOME="$work/config"

env -u DISPLAY -u WAYLAND_DISPLAY "$src/scripts/run-demo.sh" >"$work/headless.log" 2>&1 ||
  fail "run-demo.sh without a display: $(cat "$work/headless.log")"
grep -qF "every source file is back byte for byte" "$work/headless.log" ||
  fail "the lumetra-cli run did not finish: $(cat "$work/headless.log")"
[ -z "$(ls -A "$work/tmp")" ] || fail "left behind without a display: $(ls -A "$work/tmp")"
echo "without a display: nothing left behind"

"$src/scripts/run-demo.sh" >"$work/window.log" 2>&1 &
script=$!
if ! timeout 30 xdotool search --sync --onlyvisible --name "Lumetra" >/dev/null; then
  kill "$script" 2>/dev/null
  fail "no window appeared: $(cat "$work/window.log")"
fi
kill -TERM "$script"
wait "$script"
for _ in $(seq 50); do
  xdotool search --onlyvisible --name "Lumetra" >/dev/null 2>&1 || break
  sleep 0.1
done
xdotool search --onlyvisible --name "Lumetra" >/dev/null 2>&1 && fail "the window stayed open"
[ -z "$(ls -A "$work/tmp")" ] || fail "left behind after the window: $(ls -A "$work/tmp")"
grep -qF "Ctrl+C here" "$work/window.log" || fail "no word on how to end it: $(cat "$work/window.log")"
echo "with a display: nothing left behind, the window closed"
exit 0
