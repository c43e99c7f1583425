#!/usr/bin/env bash
# lumetra-cli coverage end to end on a copy of the demo project: the text report,
# an exception reported as excluded, the lcov tracefile turned into HTML by genhtml
# (Debian's lcov package) with the run's figures on its pages, and a report never
# written over the project's own files.
#   coverage_cli.sh LUMETRA_CLI SOURCE_DIR
set -euo pipefail
cli="$1"
. "$(dirname "$0")/cli_lib.sh"
copy_project "$2/examples/demo" demo DEMO.MAK

out="$("$cli" coverage "$project")"
grep -q "^Coverage of .*DEMO.MAK - March 14, 1996 10:42 AM$" <<<"$out" || fail "title: $out"
grep -qE '^  FindItem +not reached$' <<<"$out" || fail "FindItem: $out"
grep -qE '^  ItemLine +reached, 54 calls$' <<<"$out" || fail "ItemLine: $out"
grep -qx 'INVUTIL.BAS  4 of 6 procedures reached (66.7%)' <<<"$out" || fail "INVUTIL: $out"
grep -qx 'Project  21 of 23 procedures reached (91.3%)' <<<"$out" || fail "project: $out"

# The sources are read under a shared lock: refused while an operation that
# changes the project holds the directory, run beside another reader.
status=0
flock -x "$work/demo" "$cli" coverage "$project" >/dev/null 2>"$work/err" || status=$?
[ "$status" = 1 ] && grep -qF "Another Lumetra Operation Is Running On This Project." "$work/err" ||
  fail "coverage under an exclusive lock: status $status, stderr '$(cat "$work/err")'"
flock -s "$work/demo" "$cli" coverage "$project" >/dev/null || fail "coverage beside a reader"

# A procedure left out of tracing is excluded, not missed.
printf '[Exception Events]\r\nEvent Name0=INVUTIL.BAS FindItem\r\n' >> "$work/demo/LUMTR96.INI"
out="$("$cli" coverage "$project")"
grep -qE '^  FindItem +excluded from tracing$' <<<"$out" || fail "excluded: $out"
grep -qx 'Project  21 of 22 procedures reached (95.5%), 1 excluded' <<<"$out" || fail "$out"

"$cli" coverage "$project" --format lcov --to "$work/demo.info" >/dev/null
grep -qx "SF:$work/demo/INVUTIL.BAS" "$work/demo.info" || fail "SF line"
grep -qx "FNDA:0,ReorderQuantity" "$work/demo.info" || fail "FNDA of a missed procedure"
grep -q "FindItem" "$work/demo.info" && fail "an excluded procedure in the tracefile"
genhtml --quiet --output-directory "$work/html" "$work/demo.info" ||
  fail "genhtml refused the tracefile"
index="$work/html/index.html"
[ -f "$index" ] || fail "no index page"
grep -q '>21<' "$index" && grep -q '>22<' "$index" || fail "index page figures"
func="$(find "$work/html" -name 'INVUTIL.BAS.func.html')"
[ -n "$func" ] && grep -q 'ReorderQuantity' "$func" || fail "function page of INVUTIL.BAS"

# Refusals: the trace file or a source as the target, an unknown format.
before="$(md5sum < "$work/demo/LUMTR96.DAT")"
if "$cli" coverage "$project" --to "$work/demo/LUMTR96.DAT" 2>/dev/null; then fail "over the trace"; fi
[ "$(md5sum < "$work/demo/LUMTR96.DAT")" = "$before" ] || fail "trace changed"
if "$cli" coverage "$project" --to "$work/demo/INVUTIL.BAS" 2>/dev/null; then fail "over a source"; fi
if "$cli" coverage "$project" --format html 2>/dev/null; then fail "--format html"; fi
rm "$work/demo/LUMTR96.DAT"
err="$("$cli" coverage "$project" 2>&1 >/dev/null)" && fail "no trace"
grep -q "No Trace File" <<<"$err" || fail "no trace: $err"
echo "coverage_cli: ok"
