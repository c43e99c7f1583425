#!/bin/sh
# run_with_xvfb.sh COMMAND [ARG...]: runs COMMAND with DISPLAY set to a fresh Xvfb
# on a free display number, then stops that Xvfb. Exit status: COMMAND's.
set -u
command -v Xvfb >/dev/null 2>&1 || { echo "run_with_xvfb.sh: Xvfb is not installed" >&2; exit 1; }
fifo_dir=$(mktemp -d)
trap 'rm -rf "$fifo_dir"' EXIT
mkfifo "$fifo_dir/display"
# -displayfd picks a free display number and writes it to the descriptor.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo_dir/display" 2>"$fifo_dir/xvfb.log" &
xvfb_pid=$!
read -r display_number <"$fifo_dir/display" || { cat "$fifo_dir/xvfb.log" >&2; kill "$xvfb_pid" 2>/dev/null; exit 1; }
export DISPLAY=":$display_number"
"$@"
status=$?
kill "$xvfb_pid" 2>/dev/null
wait "$xvfb_pid" 2>/dev/null
exit $status
