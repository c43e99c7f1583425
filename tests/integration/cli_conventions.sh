#!/usr/bin/env bash
# lumetra-cli as a shell user meets it: help on stdout with status 0, usage errors
# with status 2, questions answered only by --yes / --no, --ide without a display,
# and names out of Windows-1252 project files.
#   cli_conventions.sh LUMETRA_CLI SOURCE_DIR
set -uo pipefail
cli="$1"
src="$2/tests/fixtures/vb3_basic"
. "$(dirname "$0")/cli_lib.sh"
copy_project "$src" project ORDERS.MAK

# run ARGS...: sets status, out (stdout) and err (stderr).
run() {
  "$cli" "$@" >"$work/out" 2>"$work/err"
  status=$?
  out="$(cat "$work/out")"
  err="$(cat "$work/err")"
}
expect() {  # expect STATUS WHAT
  [ "$status" -eq "$1" ] || fail "$2: exit status $status, not $1; stdout: $out; stderr: $err"
}
contains() {  # contains TEXT PART WHAT
  grep -qF -- "$2" <<<"$1" || fail "$3: '$2' missing in:"$'\n'"$1"
}

# --- help ----------------------------------------------------------------------
for form in --help -h help; do
  run $form
  expect 0 "$form"
  [ -z "$err" ] || fail "$form wrote to stderr: $err"
  for part in "usage: lumetra-cli" "scan PROJECT" "show PROJECT" "trace add|remove PROJECT" \
              "module update PROJECT" "lines add|remove" "errors add|remove" \
              "backup PROJECT DIR [--project] [--directory]" "restore PROJECT DIR" "ide status" \
              "--ide" "--yes" "--no" "exit status" "LUMETRA_HOME" "LUMETRA_PRINTER" "DISPLAY"; do
    contains "$out" "$part" "$form"
  done
done
for form in "scan --help" "help scan" "scan -h"; do
  run $form
  expect 0 "$form"
  contains "$out" "usage: lumetra-cli [--ide] [--yes|--no] [--quiet] scan PROJECT" "$form"
  contains "$out" "LUMETRA_HOME" "$form"
done
run --version
expect 0 "--version"
grep -qE '^lumetra-cli [0-9]+(\.[0-9]+)*$' <<<"$out" || fail "--version printed '$out'"
echo "help and version: ok"

# --- usage errors: status 2, the message on stderr --------------------------------
run frobnicate "$project"
expect 2 "unknown command"
[ -z "$out" ] || fail "unknown command wrote to stdout"
contains "$err" "lumetra-cli: unknown command 'frobnicate'" "unknown command"
run --frob scan "$project"
expect 2 "unknown option"
contains "$err" "lumetra-cli: unknown option '--frob'" "unknown option"
run scan "$project" --directory
expect 2 "an option of another command"
contains "$err" "lumetra-cli: scan: unknown option '--directory'" "an option of another command"
run
expect 2 "no command"
run --yes --no scan "$project"
expect 2 "--yes with --no"
echo "usage errors: ok"

# --- every error names the command, then the file --------------------------------
notrace="$work/notrace"
cp -r "$src" "$notrace"
rm -f "$notrace/LUMTR96.DAT"
while IFS='|' read -r args status start; do
  eval "set -- $args"
  run "$@"
  expect "$status" "$args"
  [[ $err == "$start"* ]] || fail "$args: stderr does not begin '$start': $err"
done <<CASES
scan "$work/none/NONE.MAK"|1|lumetra-cli: scan: Cannot Find $work/none/NONE.MAK.
show "$notrace/ORDERS.MAK"|1|lumetra-cli: show: $notrace/LUMTR96.DAT: No Trace File.
profile "$notrace/ORDERS.MAK"|1|lumetra-cli: profile: $notrace/LUMTR96.DAT: No Trace File.
search "$notrace/ORDERS.MAK" Main|1|lumetra-cli: search: $notrace/LUMTR96.DAT: Nothing To Search.
profile "$project" --sort size|2|lumetra-cli: profile: --sort takes self, total, calls, avg or name, not 'size'
trace add|2|lumetra-cli: trace: wrong arguments
scan "$work/project"|1|lumetra-cli: scan: $work/project: Is A Directory, Not A Project File. The Project File In It: $work/project/ORDERS.MAK.
scan "$work"|1|lumetra-cli: scan: $work: Is A Directory, Not A Project File. It Holds No Project File
CASES
echo "error messages: ok"

# --- questions: answered by a flag, else refused ----------------------------------
save="$work/SAVE"
run backup "$project" "$save" --project
expect 1 "a question without --yes or --no"
contains "$err" "Create It?" "the question"
contains "$err" "--yes" "the refusal names the flag"
[ ! -e "$save" ] || fail "the directory was created without an answer"
run --no backup "$project" "$save" --project
expect 1 "--no"
[ ! -e "$save" ] || fail "the directory was created on --no"
run backup "$project" "$save" --project --yes
expect 0 "--yes"
[ -f "$save/ORDERS.MAK" ] || fail "--yes did not back the project up"
echo "questions: ok"

# --- --ide without a display: a warning, then the operation -------------------------
(
  unset DISPLAY
  "$cli" --ide scan "$project" >"$work/out" 2>"$work/err"
  echo $? >"$work/status"
)
status=$(cat "$work/status")
out="$(cat "$work/out")"
err="$(cat "$work/err")"
expect 0 "--ide without a display"
contains "$err" "lumetra-cli: scan: warning: no X display" "--ide without a display warns"
contains "$err" "cannot be reached" "--ide without a display warns"
contains "$out" "Procedures:" "--ide without a display still scans"
echo "--ide without a display: ok"

# --- Windows-1252 names -------------------------------------------------------------
# The project file names CAFÉ.BAS in Windows-1252 (É = 0xC9); on disk the name is
# UTF-8. And the other way round: NAÏVE.BAS written in UTF-8, stored in 1252 bytes.
mixed="$work/mixed"
mkdir -p "$mixed"
printf 'Option Explicit\r\nSub Main ()\r\nEnd Sub\r\n' >"$mixed/CAFÉ.BAS"
printf 'Option Explicit\r\nSub Two ()\r\nEnd Sub\r\n' >"$mixed/NA$(printf '\317')VE.BAS"
printf 'CAF\311.BAS\r\nNA\303\217VE.BAS\r\n' >"$mixed/MIXED.MAK"
run scan "$mixed/MIXED.MAK"
expect 0 "names in either code page are found"
contains "$out" "CAFÉ.BAS: procedure lines 2" "a Windows-1252 name printed as UTF-8"
contains "$out" "NAÏVE.BAS: procedure lines 2" "a UTF-8 entry for a Windows-1252 file"
# A missing file with such a name is named readably.
printf 'GONE\311.BAS\r\n' >"$mixed/GONE.MAK"
run scan "$mixed/GONE.MAK"
expect 1 "a missing file"
contains "$err" "GONEÉ.BAS" "the missing file's name in UTF-8"
echo "Windows-1252 names: ok"
exit 0
