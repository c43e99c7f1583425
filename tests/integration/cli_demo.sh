#!/usr/bin/env bash
# The command-line program end to end on a copy of the demo project: the counts of
# the scan, the sample trace as the grid shows it, every add followed by its remove
# giving back every byte, and a clear failure for a missing project.
#   cli_demo.sh LUMETRA_CLI SOURCE_DIR
set -euo pipefail
cli="$1"
. "$(dirname "$0")/cli_lib.sh"
copy_project "$2/examples/demo" demo DEMO.MAK

out="$("$cli" scan "$project" 2>/dev/null)"
expect_line "$out" "Procedures: 23"
expect_line "$out" "MaxPassedVariables: 4"
expect_line "$out" "INVMAIN.FRM: procedure lines 51, leading lines 71"

out="$("$cli" show "$project" 1 3)"
expect_line "$out" "Lines: 346"
expect_line "$out" "   1        0          0   1      0   .Form_Load(INVMAIN.FRM)"
# A count past the range of numbers prints the rows to the end of the trace.
for count in 99999999999999999999 9223372036854775807; do
  out="$("$cli" show "$project" 340 "$count")"
  [ "$(wc -l <<<"$out")" -eq 10 ] || fail "show 340 $count: expected rows 340 to 346:"$'\n'"$out"
done

cp -r "$work/demo" "$work/orig"
# Adding trace code removes the sample trace, and says so; so does a module update.
out="$("$cli" trace add "$project")" || fail "trace add"
expect_line "$out" "The Previous Trace LUMTR96.DAT (346 Records) Was Removed."
cp "$work/orig/LUMTR96.DAT" "$work/demo/"
out="$("$cli" module update "$project")" || fail "module update"
expect_line "$out" "The Previous Trace LUMTR96.DAT (346 Records) Was Removed."
out="$("$cli" module update "$project")" || fail "module update"
grep -q "Was Removed" <<<"$out" && fail "module update without a trace: $out"
"$cli" trace remove "$project" >/dev/null || fail "trace remove"
for op in trace lines errors; do
  "$cli" "$op" add "$project" >/dev/null || fail "$op add"
  if diff -r -q -x LUMTR96.INI -x LUMTR96.DAT "$work/orig" "$work/demo" >/dev/null; then
    fail "$op add changed nothing"
  fi
  "$cli" "$op" remove "$project" >/dev/null || fail "$op remove"
  diff -r -q -x LUMTR96.INI -x LUMTR96.DAT "$work/orig" "$work/demo" ||
    fail "$op add then remove did not give back every byte"
done

if err="$("$cli" scan "$work/none/NONE.MAK" 2>&1 >/dev/null)"; then
  fail "a missing project reported success"
fi
grep -q "Cannot Find" <<<"$err" || fail "missing project message: $err"
echo "cli_demo: ok"
