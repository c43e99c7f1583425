#!/usr/bin/env bash
# lumetra-cli times and search end to end on a copy of the demo project: the list
# in each order and as CSV, the rows of a procedure, a search that finds nothing,
# and clear failures without a trace and for bad arguments.
#   cli_times_search.sh LUMETRA_CLI SOURCE_DIR
set -euo pipefail
cli="$1"
. "$(dirname "$0")/cli_lib.sh"
copy_project "$2/examples/demo" demo DEMO.MAK

first_entry() { sed -n 2p <<<"$1" | cut -c1-30 | sed 's/ *$//'; }

out="$("$cli" times "$project")"
expect_line "$out" "PROCEDURE NAME                                               TIME USED    CALLED"
expect_line "$out" "MoveStock(INVMAIN.FRM)                                          14.652         7"
[ "$(first_entry "$out")" = "MoveStock(INVMAIN.FRM)" ] || fail "by time: $(first_entry "$out")"
[ "$(wc -l <<<"$out")" = 22 ] || fail "21 procedures and the heading expected"
out="$("$cli" times "$project" --by name)"
[ "$(first_entry "$out")" = "AdjustStock(INVUTIL.BAS)" ] || fail "by name: $(first_entry "$out")"
out="$("$cli" times "$project" --by calls --format csv)"
expect_line "$out" "name,seconds,calls"
expect_line "$out" "FillList(INVMAIN.FRM),0.356,9"
[ "$(sed -n 2p <<<"$out" | cut -d, -f3)" = 54 ] || fail "by calls: $(sed -n 2p <<<"$out")"

out="$("$cli" search "$project" "INVMAIN.FRM Form_Load")"
[ "$(wc -l <<<"$out")" = 2 ] || fail "two rows of Form_Load(INVMAIN.FRM) expected:"$'\n'"$out"
expect_line "$out" "   1        0          0   1      0   .Form_Load(INVMAIN.FRM)"
[ "$("$cli" search "$project" form_load | wc -l)" = 8 ] || fail "eight Form_Load rows expected"
# A search that finds nothing says so on stderr and ends with 1, as grep does.
for words in "form_load --match-case" "load --whole-word"; do
  status=0
  out="$("$cli" search "$project" $words 2>"$work/err")" || status=$?
  [ "$status" = 1 ] && [ -z "$out" ] && grep -qxF "lumetra-cli: search: No Matching Procedures Found." "$work/err" ||
    fail "search $words: status $status, stdout '$out', stderr '$(cat "$work/err")'"
done

# Both read the trace under a shared lock on the project directory: while an
# operation that changes the project holds it exclusively, they refuse.
for command in times search; do
  words=(); [ "$command" = search ] && words=(Load)
  status=0
  flock -x "$work/demo" "$cli" "$command" "$project" "${words[@]}" >/dev/null 2>"$work/err" || status=$?
  [ "$status" = 1 ] && grep -qF "Another Lumetra Operation Is Running On This Project." "$work/err" ||
    fail "$command under an exclusive lock: status $status, stderr '$(cat "$work/err")'"
  flock -s "$work/demo" "$cli" "$command" "$project" "${words[@]}" >/dev/null ||
    fail "$command beside another reader"
done

if "$cli" times "$project" --by size 2>"$work/err"; then fail "--by size accepted"; fi
grep -q "usage: lumetra-cli times" "$work/err" || fail "no usage for --by size"
rm "$work/demo/LUMTR96.DAT"
if "$cli" times "$project" 2>"$work/err"; then fail "times without a trace succeeded"; fi
grep -qxF "lumetra-cli: times: $work/demo/LUMTR96.DAT: No Trace File. Run The Selected Application To Create A Trace File." "$work/err" ||
  fail "times without a trace: $(cat "$work/err")"
if "$cli" search "$project" Load 2>"$work/err"; then fail "search without a trace succeeded"; fi
grep -qxF "lumetra-cli: search: $work/demo/LUMTR96.DAT: Nothing To Search." "$work/err" || fail "search without a trace: $(cat "$work/err")"
echo "cli times and search: ok"
