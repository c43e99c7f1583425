#!/usr/bin/env bash
# Every command that reads the sources refuses a listed source that is a FIFO or a
# link to a device, naming it, instead of waiting or reading for ever; the nodes
# are made in a temporary directory (reading /dev/zero is harmless).
#   cli_not_regular.sh LUMETRA_CLI SOURCE_DIR
set -euo pipefail
cli="$1"
src="$2/tests/fixtures/vb3_basic"
. "$(dirname "$0")/cli_lib.sh"

for kind in fifo device; do
  rm -rf "$work/p"
  cp -r "$src" "$work/p"
  rm "$work/p/UTIL.BAS"
  if [ "$kind" = fifo ]; then mkfifo "$work/p/UTIL.BAS"; else ln -s /dev/zero "$work/p/UTIL.BAS"; fi
  for command in scan xref "xref --to $work/x.txt" "print-source --to $work/list.txt" \
                 "format --check" "format --diff" format; do
    read -r -a args <<<"$command"
    set +e
    err="$(timeout 20 "$cli" "${args[0]}" "$work/p/ORDERS.MAK" "${args[@]:1}" 2>&1 >/dev/null)"
    status=$?
    set -e
    [ "$status" -eq 1 ] || fail "$kind: $command: exit $status (124: it hung):"$'\n'"$err"
    grep -qF "Project File UTIL.BAS Is Not A Regular File." <<<"$err" ||
      fail "$kind: $command: message:"$'\n'"$err"
  done
  [ ! -e "$work/list.txt" ] || fail "$kind: print-source wrote a listing"
done
echo "cli_not_regular: ok"
