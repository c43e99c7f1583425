#!/usr/bin/env bash
# The command-line program end to end on a copy of the VB6 fixture project: the
# kind the scan detects, the 32-bit modules, every add followed by its remove
# giving back every byte.
#   cli_vb6.sh LUMETRA_CLI SOURCE_DIR
set -euo pipefail
cli="$1"
. "$(dirname "$0")/cli_lib.sh"
copy_project "$2/tests/fixtures/vb6" shop Shop.vbp

out="$("$cli" scan "$project" 2>/dev/null)"
expect_line "$out" "Project: Visual Basic 5/6, 32-bit: has Type="
expect_line "$out" "Procedures: 26"
expect_line "$out" "clsItem.cls: procedure lines 28, leading lines 13"

cp -r "$work/shop" "$work/orig"
out="$("$cli" trace add "$project")"
[ "$out" = $'Added Trace Code To\n 26 Of 26 Procedures.' ] || fail "trace add said: $out"
grep -q 'Private Declare Function LMT_GetGuiResources Lib "user32"' "$work/shop/LUMTR96.BAS" ||
  fail "no 32-bit trace module"
"$cli" errors add "$project" >/dev/null || fail "errors add"
grep -q 'ErrorNumber As Long, ErrorLine As Long)' "$work/shop/LUMERR96.BAS" ||
  fail "no 32-bit error module"
"$cli" lines add "$project" >/dev/null || fail "lines add"
"$cli" lines remove "$project" >/dev/null || fail "lines remove"
"$cli" errors remove "$project" >/dev/null || fail "errors remove"
"$cli" trace remove "$project" >/dev/null || fail "trace remove"
diff -r -q -x LUMTR96.INI "$work/orig" "$work/shop" ||
  fail "add then remove did not give back every byte"

# The kind set in the project's settings wins over the detection.
printf '[Visual Basic Project]\r\nVersion=4\r\nBits=32\r\n' >"$work/shop/LUMTR96.INI"
out="$("$cli" scan "$project" 2>/dev/null)"
expect_line "$out" "Project: Visual Basic 4, 32-bit (set in LUMTR96.INI)"
# A VB4 project in VB4's own spelling, with a form not saved as text: scan counts
# its sources, warns on stderr and leaves the project directory as it found it.
cp -r "$2/tests/fixtures/skipped_entries" "$work/skipped"
before="$(cd "$work/skipped" && find . -type f -exec md5sum {} + | sort)"
out="$("$cli" scan "$work/skipped/SKIPPED.VBP" 2>"$work/err")"
expect_line "$out" "Procedures: 2"
grep -q "BINARY.FRM Was Not Saved In ASCII Format" "$work/err" || fail "no warning"
after="$(cd "$work/skipped" && find . -type f -exec md5sum {} + | sort)"
[ "$before" = "$after" ] || fail "scan changed the project directory"
grep -q "^2 Project Entries Left Out: 1 Class Module (Taken In A Visual Basic 5/6 Project" <<<"$out" ||
  fail "scan does not say what it left out: $out"
# A check of nothing is no pass.
if "$cli" format "$work/skipped/SKIPPED.MAK" --check 2>"$work/err"; then fail "format --check of nothing passed"; fi
grep -qx "lumetra-cli: format: No Forms Or Modules Checked." "$work/err" &&
  grep -q "^4 Project Entries Left Out: 2 With Lower-Case" "$work/err" ||
  fail "format --check does not say why: $(cat "$work/err")"
# Every command that reads the sources says what it passes over.
skipped="$work/skipped/SKIPPED.MAK"
for command in "xref $skipped" "print-source $skipped --to $work/listing.txt" "search $skipped x" "times $skipped"; do
  "$cli" $command >/dev/null 2>"$work/err" || true
  grep -q "^4 Project Entries Left Out: " "$work/err" || fail "$command does not say what it left out"
done
echo "cli_vb6: ok"
