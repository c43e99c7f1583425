#!/usr/bin/env bash
# cycle_window.sh LUMETRA FAKE_VB_ENV SOURCE_DIR: the trace, run, look cycle as a
# user goes through it, under an X display with a window manager (openbox), beside
# fake-vb-env: the demo project opens without a warning, trace code is added (the
# project is reopened in the environment), Run Project hands over to the
# environment, coming back lets our window go from the top and shows the new
# records, a removal while the environment goes on running asks and changes
# nothing on Cancel, and once the run ends the removal gives back every byte.
# With SHOTS=DIR set, screenshots of each step are left there.
set -uo pipefail
lumetra=$1
fake_env=$2
source_dir=$3
program_dir=$(dirname "$lumetra")
title="Lumetra 96  -  Visual Basic Programmer's Utility"
box_title="Lumetra 96 - Visual Basic Programmer's Utility"

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  [ -n "${SHOTS:-}" ] && import -window root "$SHOTS/failed.png" 2>/dev/null
  cat "$work/lumetra.log" >&2 2>/dev/null
  exit 1
}
shot() { [ -n "${SHOTS:-}" ] && import -window root "$SHOTS/$1.png"; return 0; }
# wait_for SECONDS COMMAND...: polls every 50 ms until COMMAND succeeds.
wait_for() {
  local limit=$(($1 * 20)); shift
  for ((i = 0; i < limit; i++)); do "$@" && return 0; sleep 0.05; done
  return 1
}
wm_state() { xprop -id "$1" _NET_WM_STATE 2>/dev/null; }
is_above() { wm_state "$1" | grep -q _NET_WM_STATE_ABOVE; }
not_above() { ! is_above "$1"; }
is_hidden() { wm_state "$1" | grep -q _NET_WM_STATE_HIDDEN; }
active_is() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
window_named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1; }
has_window() { [ -n "$(window_named "$1")" ]; }
no_window() { ! has_window "$1"; }
log_has() { grep -qxF -- "$2" "$1" 2>/dev/null; }
no_file() { [ ! -e "$1" ]; }

openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
wait_for 30 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q window' || fail "openbox did not start"

cp -r "$source_dir/examples/demo" "$work/demo"
cp -r "$source_dir/examples/demo" "$work/original"
mkdir -p "$work/home" "$work/windows/system" "$work/xdg" "$work/config"
chmod 700 "$work/xdg"
cp "$program_dir/LUMTR96.BAS" "$program_dir/LUMTR96.HLP" "$work/home/"
printf '[User Preferences]\r\nWindowsSounds=0\r\nConfirm On Exit=0\r\nAutoReload=-1\r\nPrompt For Backup=0\r\n' \
  >"$work/home/CURPROJ.INI"
export LUMETRA_HOME="$work/home" LUMETRA_WINDOWS_DIR="$work/windows"
export LUMETRA_SYSTEM_DIR="$work/windows/system" WINEPREFIX="$work/no-prefix"
export XDG_RUNTIME_DIR="$work/xdg" XDG_CONFIG_HOME="$work/config"
project_dos="Z:${work//\//\\}\\demo\\DEMO.MAK"

"$fake_env" "$work/env.log" "MicroSoft Visual Basic [design]" &
env_pid=$!
pids+=($env_pid)
wait_for 30 log_has "$work/env.log" ready || fail "fake-vb-env did not start"

# --- select: the demo opens, its first scan raises no warning --------------------
"$lumetra" "$work/demo/DEMO.MAK" >"$work/lumetra.log" 2>&1 &
pids+=($!)
wait_for 30 has_window "$title" || fail "no main window"
own=$(window_named "$title")
sleep 1  # the project-load panel stands its moment
has_window "$box_title" && fail "a message box came up on the demo's first scan"
shot 1-selected

# --- add trace code: the project is reopened in the environment ------------------
xdotool windowactivate --sync "$own"
wait_for 10 active_is "$own" || fail "the main window has no focus"
xdotool key --clearmodifiers alt+o 2
wait_for 10 has_window "Lumetra 96  -  Trace Code Manager" || fail "no Trace Code Manager"
wait_for 10 active_is "$(window_named "Lumetra 96  -  Trace Code Manager")" ||
  fail "the Trace Code Manager has no focus"
xdotool key --clearmodifiers alt+a
wait_for 20 log_has "$work/env.log" "path $project_dos" || fail "the project was not reopened after adding trace code"
[ -f "$work/demo/LUMTR96.BAS" ] || fail "no trace module after adding trace code"
shot 2-traced
manager=$(window_named "Lumetra 96  -  Trace Code Manager")
# Back from the environment, the focus is in the manager the user worked in.
wait_for 10 active_is "$manager" || fail "the Trace Code Manager did not get the focus back"
sleep 0.2
xdotool key --clearmodifiers alt+c
wait_for 10 active_is "$own" || fail "the main window did not come back after the manager"

# --- Run Project: minimised and kept on top, the environment active ----------------
# The tool bar's Run Project button (the main window fills the 1280 x 1024 screen).
xdotool mousemove --sync 821 49 click 1
env_window=$(window_named "MicroSoft Visual Basic \[design\]")
wait_for 10 is_hidden "$own" || fail "Run Project did not minimise the window"
wait_for 10 is_above "$own" || fail "Run Project did not keep the icon above"
wait_for 10 active_is "$env_window" || fail "Run Project did not activate the environment"
shot 3-running

# --- the traced program writes records; the user comes back ------------------------
cp "$source_dir/examples/demo/LUMTR96.DAT" "$work/demo/LUMTR96.DAT"
xdotool windowactivate --sync "$own"
wait_for 10 not_above "$own" || fail "coming back left the window above the others"
sleep 0.5
shot 4-back
# The environment can be brought over our window again.
xdotool windowactivate --sync "$env_window"
wait_for 10 active_is "$env_window" || fail "the environment could not be activated"
stack=$(xprop -root _NET_CLIENT_LIST_STACKING)
top=$(grep -oE '0x[0-9a-f]+' <<<"$stack" | tail -n 1)
[ $((top)) -eq $((env_window)) ] || fail "the environment is not on top after activation ($stack)"
shot 5-environment-over-us

# --- remove while the run goes on: asked, Cancel changes nothing --------------------
kill "$env_pid"
wait_for 10 no_window "MicroSoft Visual Basic \[design\]"
"$fake_env" "$work/stuck.log" "MicroSoft Visual Basic [run]" --ignore-end &
stuck_pid=$!
pids+=($stuck_pid)
wait_for 10 log_has "$work/stuck.log" ready || fail "the running environment did not start"
cp -r "$work/demo" "$work/traced"
xdotool windowactivate --sync "$own"
wait_for 10 active_is "$own" || fail "the main window has no focus"
xdotool key --clearmodifiers alt+o 2
wait_for 10 has_window "Lumetra 96  -  Trace Code Manager" || fail "no Trace Code Manager (2)"
manager=$(window_named "Lumetra 96  -  Trace Code Manager")
wait_for 10 active_is "$manager" || fail "the Trace Code Manager has no focus (2)"
xdotool key --clearmodifiers alt+r
wait_for 20 has_window "$box_title" || fail "no question while the environment still runs"
shot 6-still-running
box=$(window_named "$box_title")
# The box asks for a title and a close box only: no minimise or maximise function
# (the Motif hints' functions: 1 all, 8 minimise, 16 maximise).
functions=$(xprop -id "$box" _MOTIF_WM_HINTS | sed -n 's/.*= *[^,]*, *\([^,]*\),.*/\1/p')
[ -n "$functions" ] && [ $((functions & 25)) -eq 0 ] || fail "the message box allows minimise or maximise ($functions)"
xdotool windowactivate --sync "$box" key --clearmodifiers Escape
wait_for 10 no_window "$box_title" || fail "the question stayed"
diff -r -q -x LUMTR96.INI -x LUMTR96.DAT "$work/traced" "$work/demo" >&2 ||
  fail "files were changed under the running environment"

# --- the run ends there: the removal gives back every byte -------------------------
kill "$stuck_pid"
"$fake_env" "$work/run.log" "MicroSoft Visual Basic [run]" &
pids+=($!)
wait_for 10 log_has "$work/run.log" ready || fail "the environment did not start (3)"
manager=$(window_named "Lumetra 96  -  Trace Code Manager")
xdotool windowactivate --sync "$manager" key --clearmodifiers alt+r
wait_for 20 no_file "$work/demo/LUMTR96.BAS" || fail "trace code was not removed"
wait_for 10 log_has "$work/run.log" "title MicroSoft Visual Basic [design]" || fail "the run was not ended first"
wait_for 10 log_has "$work/run.log" "path $project_dos" || fail "the project was not reopened after removing"
wait_for 10 active_is "$manager" || fail "the Trace Code Manager did not get the focus back"
sleep 0.3
shot 7-removed
diff -r -q -x LUMTR96.INI -x LUMTR96.DAT "$work/original" "$work/demo" >&2 ||
  fail "the sources differ from the original after removing trace code"
echo "cycle: selected, traced, ran, came back, refused under a run, removed"
exit 0
