# The set-up the command-line scripts share, sourced once `cli` names the program:
# a work directory removed on exit, a LUMETRA_HOME inside it holding the built
# trace modules and help file (so no user setting leaks in), and the checks.
#   cli="$1"; . "$(dirname "$0")/cli_lib.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export LUMETRA_HOME="$work/home" XDG_CONFIG_HOME="$work/home"
mkdir -p "$LUMETRA_HOME"
cp "$(dirname "$cli")"/LUMTR96.BAS "$(dirname "$cli")"/LUMTR32.BAS "$(dirname "$cli")"/LUMTR96.HLP \
  "$LUMETRA_HOME/"

fail() { echo "FAIL: $*" >&2; exit 1; }
expect_line() {  # expect_line OUTPUT LINE
  grep -qxF -- "$2" <<<"$1" || fail "expected line '$2' in:"$'\n'"$1"
}
fails_with() {  # fails_with TEXT COMMAND...: exit status 1 and TEXT on stderr
  local text="$1" err
  shift
  if err="$("$@" 2>&1 >/dev/null)"; then fail "succeeded: $*"; fi
  grep -qF -- "$text" <<<"$err" || fail "expected '$text' from $*, got: $err"
}
# copy_project SOURCE_DIR NAME PROJECT_FILE: a copy in $work/NAME; sets project.
copy_project() {
  cp -r "$1" "$work/$2"
  project="$work/$2/$3"
}
