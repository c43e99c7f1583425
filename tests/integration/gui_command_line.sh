#!/usr/bin/env bash
# The desktop program's command line: --help and --version answer without a
# display and, with one, without opening the window; a start without a display
# says so and ends with 1.
#   gui_command_line.sh LUMETRA SOURCE_DIR
set -uo pipefail
lumetra="$1" here="$2/tests/integration"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
headless() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@"; }

while IFS='|' read -r args status out_part err_part; do
  headless timeout 20 "$lumetra" $args >"$work/out" 2>"$work/err"
  got=$?
  [ "$got" = "$status" ] || fail "lumetra $args without a display: status $got, not $status; $(cat "$work/err")"
  [ -z "$out_part" ] || grep -qF -- "$out_part" "$work/out" || fail "lumetra $args: '$out_part' not on stdout: $(cat "$work/out")"
  [ -z "$err_part" ] || grep -qF -- "$err_part" "$work/err" || fail "lumetra $args: '$err_part' not on stderr: $(cat "$work/err")"
done <<'CASES'
--help|0|usage: lumetra [ENVIRONMENT] [PROJECTFILE]|
-h|0|Visual Basic 3 to 6|
--version|0|lumetra |
DEMO.MAK --help|0|usage: lumetra|
|1||lumetra: no display
DEMO.MAK|1||no display
CASES
grep -qE '^lumetra [0-9]+(\.[0-9]+)*$' <(headless "$lumetra" --version) || fail "--version printed $(headless "$lumetra" --version)"
echo "without a display: ok"

# With a display --help still opens no window: it ends at once.
"$here/run_with_xvfb.sh" timeout 20 "$lumetra" --help >"$work/out" 2>"$work/err"
status=$?
[ "$status" = 0 ] || fail "lumetra --help with a display: status $status (124: it opened the window); $(cat "$work/err")"
grep -qF "usage: lumetra" "$work/out" || fail "lumetra --help with a display printed: $(cat "$work/out")"
[ ! -s "$work/err" ] || fail "lumetra --help with a display wrote to stderr: $(cat "$work/err")"
echo "with a display: ok"
exit 0
