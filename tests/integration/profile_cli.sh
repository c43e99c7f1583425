#!/usr/bin/env bash
# lumetra-cli profile, export and compare end to end on a copy of the demo project:
# the chrome export loads with Python's json module and its B/E events balance, the
# speedscope export nests, the folded stacks add up to the profile's run, compare of
# the trace with itself shows no change, and bad input fails with a message.
#   profile_cli.sh LUMETRA_CLI SOURCE_DIR
set -euo pipefail
cli="$1"
. "$(dirname "$0")/cli_lib.sh"
copy_project "$2/examples/demo" demo DEMO.MAK

out="$("$cli" profile "$project" --sort total --top 3)"
grep -q "^Profile of .*DEMO.MAK - March 14, 1996 10:42 AM$" <<<"$out" || fail "title: $out"
grep -qE '^Form_Load\(INVMAIN.FRM\) +1 +325 +219' <<<"$("$cli" profile "$project")" ||
  fail "profile row of Form_Load"
[ "$(grep -c '(' <<<"$out")" -eq 3 ] || fail "--top 3 gave: $out"
run_ms="$("$cli" profile "$project" --format json | python3 -c 'import json,sys; print(json.load(sys.stdin)["run_ms"])')"
[ "$("$cli" profile "$project" --format csv | head -1)" = \
  "procedure,name,file,calls,total_ms,self_ms,avg_ms,self_percent,unended_calls" ] || fail "csv header"

"$cli" export "$project" --format chrome --to "$work/demo.json" >/dev/null
python3 - "$work/demo.json" <<'PY' || fail "chrome export"
import json, sys
doc = json.load(open(sys.argv[1], encoding="utf-8"))
assert doc["displayTimeUnit"] == "ms"
depth, last = 0, 0
names = [e for e in doc["traceEvents"] if e["ph"] == "M" and e["name"] == "process_name"]
assert names and names[0]["args"]["name"] == "DEMO", names
for e in doc["traceEvents"]:
    assert e["ph"] in ("M", "B", "E", "C"), e
    if e["ph"] == "M":
        continue
    assert e["ts"] >= last, e
    last = e["ts"]
    depth += {"B": 1, "E": -1}.get(e["ph"], 0)
    assert depth >= 0, e
assert depth == 0
PY

"$cli" export "$project" --format speedscope | python3 -c '
import json, sys
p = json.load(sys.stdin)["profiles"][0]
assert p["type"] == "evented" and p["unit"] == "milliseconds"
stack, at = [], 0
for e in p["events"]:
    assert e["at"] >= at; at = e["at"]
    if e["type"] == "O": stack.append(e["frame"])
    else: assert stack.pop() == e["frame"]
assert not stack' || fail "speedscope export"

folded_ms="$("$cli" export "$project" --format folded | awk '{ s += $NF } END { print s }')"
[ "$folded_ms" = "$run_ms" ] || fail "folded stacks add up to $folded_ms, the run is $run_ms ms"

out="$("$cli" compare "$work/demo/LUMTR96.DAT" "$work/demo/LUMTR96.DAT" --threshold 5)"
grep -q "^Slower: 0   Faster: 0   New: 0   Gone: 0   Same: 21$" <<<"$out" || fail "compare: $out"

# A bad option value is a usage error, as an unknown option is.
usage_error() {  # usage_error TEXT COMMAND...: exit status 2 and TEXT on stderr
  local text="$1" err status
  shift
  err="$("$@" 2>&1 >/dev/null)" && status=0 || status=$?
  [ "$status" -eq 2 ] || fail "exit status $status, not 2: $*"
  grep -qF -- "$text" <<<"$err" || fail "expected '$text' from $*, got: $err"
}
usage_error "--sort takes" "$cli" profile "$project" --sort fastest
usage_error "--top takes" "$cli" profile "$project" --top 0
usage_error "--format takes chrome" "$cli" export "$project" --format perfetto
usage_error "usage:" "$cli" export "$project"
usage_error "--threshold takes" "$cli" compare "$work/demo/LUMTR96.DAT" "$work/demo/LUMTR96.DAT" --threshold -5
usage_error "--format takes text or csv" "$cli" compare "$work/demo/LUMTR96.DAT" "$work/demo/LUMTR96.DAT" --format xml
usage_error "FIRST must be" "$cli" show "$project" 0
usage_error "FIRST must be" "$cli" show "$project" 2x
fails_with "holds no whole trace record" "$cli" compare "$2/README.md" "$work/demo/LUMTR96.DAT"
fails_with "Cannot Find" "$cli" compare "$work/none.DAT" "$work/demo/LUMTR96.DAT"
fails_with "LUMTR96.DAT Is A File Of The Project; The Report Would Replace It." "$cli" export "$project" --format folded --to "$work/demo/LUMTR96.DAT"
fails_with "Is A File Of The Project" "$cli" report trace "$project" --to "$project"
fails_with "Is A File Of The Project" "$cli" xref "$project" --to "$project"
rm "$work/demo/LUMTR96.DAT"
fails_with "No Trace File" "$cli" profile "$project"
echo "profile_cli: ok"
