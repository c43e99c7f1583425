#!/usr/bin/env bash
# An operation that rewrites sources refuses before its first write, naming the
# source, when one cannot be rewritten now: its directory takes no work file, or
# another program holds a lock on it (flock; record locks in test_model). Run
# as root, the directory case runs as the user nobody, for whom the mode counts.
#   cli_rewrite_refusals.sh LUMETRA_CLI SOURCE_DIR
set -euo pipefail
cli="$1"
src="$2/tests/fixtures/vb3_basic"
. "$(dirname "$0")/cli_lib.sh"
chmod 755 "$work"
holder=""
trap '[ -z "$holder" ] || kill "$holder" 2>/dev/null; chmod -R u+w "$work"; rm -rf "$work"' EXIT

fresh() {
  rm -rf "$work/p" "$work/ro" "$work/orig"
  cp -r "$src" "$work/p"
  cp -r "$src" "$work/orig"
}
unchanged() { diff -r -q -x LUMTR96.INI "$work/orig" "$work/p" || fail "$1: sources changed"; }

# UTIL.BAS is a link to a file in a directory we may not write in.
fresh
mkdir "$work/ro"
mv "$work/p/UTIL.BAS" "$work/ro/UTIL.BAS"
ln -s "$work/ro/UTIL.BAS" "$work/p/UTIL.BAS"
cp "$work/ro/UTIL.BAS" "$work/orig/UTIL.BAS"
rm "$work/orig/UTIL.BAS" && ln -s "$work/ro/UTIL.BAS" "$work/orig/UTIL.BAS"
as=()
if [ "$(id -u)" = 0 ]; then
  chown -R 65534:65534 "$work"
  as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
chmod 555 "$work/ro"
for op in "trace add" "lines add" "errors add" "format"; do
  read -r -a args <<<"$op"
  set +e
  err="$("${as[@]}" "$cli" "${args[@]}" "$work/p/ORDERS.MAK" 2>&1 >/dev/null)"
  status=$?
  set -e
  [ "$status" -eq 1 ] || fail "$op: exit $status: $err"
  expected="Cannot Rewrite Project File UTIL.BAS: Its Directory $work/ro Does Not Let Lumetra Create Files."
  grep -qF -- "$expected" <<<"$err" || fail "$op: message:"$'\n'"$err"
  unchanged "$op"
done
chmod 755 "$work/ro"

# MAIN.FRM is held with flock by a shell that then becomes sleep(1).
fresh
(
  exec 9<"$work/p/MAIN.FRM"
  flock -x 9
  exec sleep 60
) &
holder=$!
for _ in $(seq 50); do [ "$(cat /proc/$holder/comm)" = sleep ] && break; sleep 0.1; done
set +e
err="$("$cli" lines add "$work/p/ORDERS.MAK" 2>&1 >/dev/null)"
status=$?
set -e
[ "$status" -eq 1 ] || fail "locked: exit $status: $err"
grep -qF "Project File MAIN.FRM Is Locked By sleep (Process $holder); Close It There First." \
  <<<"$err" || fail "locked: message:"$'\n'"$err"
unchanged "locked"
kill "$holder"
wait "$holder" 2>/dev/null || true
holder=""
"$cli" lines add "$work/p/ORDERS.MAK" >/dev/null || fail "lines add after the lock ended"
echo "cli_rewrite_refusals: ok"
