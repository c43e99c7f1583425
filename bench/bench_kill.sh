#!/usr/bin/env bash
# Kills `trace add`, `errors add` and `restore` at random moments on a large
# project, and the commands that write one output (`xref --to`, `report trace
# --pdf`, `print-source --pdf`, `export --to`, `dups --move-marked` from /dev/shm to
# /tmp), and checks what each kill left:
#   bench/bench_kill.sh [BUILD_DIR] [KILLS] [PARTS]   (default: build, 20 kills each,
#                                                     PARTS rewrites,outputs)
# Generates bench/out/kill/source/ (1,000 files, over a million lines) when missing.
# After every kill each file of the project must hold its old text or its new one
# (as a whole run writes it; the random error labels and the sync code aside), the
# project file must list every module its sources call (LUMTR96.BAS, LUMERR96.BAS),
# and the same command run again must finish the job and remove the work files the
# killed run left. Then two operations are started together on one project, again
# and again: one of them must be refused, and undoing both must give back every byte.
# An output must hold its old bytes or the whole new text after a kill, and the
# next run of the command must remove the work files the killed one left; a move
# must lose and cut no file.
# Prints the number of kills, files checked and failures; exits 1 on any failure.
set -euo pipefail
. "$(dirname "$0")/lib.sh" "${1:-}"
kills="${2:-20}"
parts="${3:-rewrites,outputs}"
out="$root/bench/out/kill"
src="$out/source"

need_built "lumetra-cli and lumetra-bench-gen" "$bin/lumetra-cli" "$bin/lumetra-bench-gen" \
  "$bin/LUMTR96.BAS"
[ -f "$src/BENCH.MAK" ] || "$bin/lumetra-bench-gen" project "$src"
rm -f "$src/LUMTR96.INI"

home="$(mktemp -d)"
cp "$bin/LUMTR96.BAS" "$home/"
trap 'rm -rf "$home" "$out"/work-*' EXIT
rm -rf "$out"/work-*
# Questions (restore's "Create It?") are answered Yes.
cli=(env LUMETRA_HOME="$home" XDG_CONFIG_HOME="$home" "$bin/lumetra-cli" --yes)

failures=0
checked=0
killed=0
fail() {
  echo "  FAIL: $*" >&2
  failures=$((failures + 1))
}

# hashes DIR: "name hash" per file, with what differs from run to run made equal
# (error label numbers, the sync code); the settings and trace files left out.
hashes() {
  local norm="$out/work-norm"
  rm -rf "$norm"
  cp -r "$1" "$norm"
  rm -f "$norm/LUMTR96.INI" "$norm/LUMTR96.DAT"
  (
    cd "$norm"
    shopt -s nullglob
    local files=(*)
    [ ${#files[@]} -gt 0 ] || exit 0
    sed -i -E -e 's/LMT_ErrorLabel[0-9]+/LMT_ErrorLabelN/g' -e '/ThisProgramsSyncCode = /d' \
      "${files[@]}"
    md5sum "${files[@]}" | awk '{ print $2, $1 }'
  ) | sort
  rm -rf "$norm"
}

# check DIR OLD-HASHES NEW-HASHES: every file old or new; leftovers only work files.
check_files() {
  local dir="$1" result
  result=$(hashes "$dir" | awk -v oldf="$2" -v newf="$3" '
    BEGIN {
      while ((getline l < oldf) > 0) { split(l, a, " "); old[a[1]] = a[2]; any[a[1]] = 1 }
      while ((getline l < newf) > 0) { split(l, a, " "); nw[a[1]] = a[2]; any[a[1]] = 1 }
    }
    {
      seen[$1] = 1; files++
      if ($1 ~ /^[Tt][Ee][Mm][Pp][Ff][Ii][Ll][Ee]\..*\$\$\$$/) { work++; next }
      if (!($1 in any)) { print "extra " $1; next }
      if ($2 != old[$1] && $2 != nw[$1]) print "neither old nor new: " $1
    }
    END {
      for (f in any) if (!(f in seen) && (f in old) && (f in nw)) print "missing " f
      print "files " files + 0, "work " work + 0
    }')
  checked=$((checked + $(echo "$result" | awk '/^files / { print $2 }')))
  while IFS= read -r line; do
    case "$line" in
      files\ *) left_work=$(echo "$line" | awk '{ print $4 }') ;;
      *) fail "$line" ;;
    esac
  done <<<"$result"
}

# check_listing DIR: the project file lists each of Lumetra's modules a source calls.
check_listing() {
  local dir="$1" module call callers
  for pair in "LUMTR96.BAS:VBProcedureTrace " "LUMERR96.BAS:LMTErrorHandler "; do
    module=${pair%%:*}
    call=${pair#*:}
    callers=$(cd "$dir" && grep -l -F "$call" -- *.BAS *.FRM 2>/dev/null | grep -v -x -F "$module" | head -1 || true)
    [ -n "$callers" ] || continue
    grep -q -i -F "$module" "$dir/BENCH.MAK" || fail "$callers calls $module, which BENCH.MAK does not list"
    [ -f "$dir/$module" ] || fail "$callers calls $module, which is missing"
  done
}

# kill_runs NAME FROM-DIR OLD-HASHES NEW-HASHES COMMAND...: KILLS times, a fresh copy
# of FROM-DIR, COMMAND on it killed at a random moment of its run, the checks, then
# COMMAND again to its end, which must leave the new files and no work file.
kill_runs() {
  local name="$1" from="$2" oldh="$3" newh="$4"
  shift 4
  local work="$out/work-kill" a b full i at pid status run here=0
  # How long a whole run takes, for the kill moments: the faster of two runs (the
  # first reads a cold cache, and the killed runs read a warm one).
  for run in 1 2; do
    rm -rf "$work"
    cp -r "$from" "$work"
    a=$(now)
    "${cli[@]}" "$@" >/dev/null
    b=$(now)
    full=$(awk -v n="$(elapsed "$a" "$b")" -v f="${full:-}" 'BEGIN { print (f == "" || n < f) ? n : f }')
  done
  last_full=$full
  local before=$failures
  for ((i = 0; i < kills; i++)); do
    rm -rf "$work"
    cp -r "$from" "$work"
    at=$(awk -v f="$full" -v r="$RANDOM" 'BEGIN { printf "%.3f", f * r / 32768 }')
    "${cli[@]}" "$@" >/dev/null 2>&1 &
    pid=$!
    sleep "$at"
    kill -9 "$pid" 2>/dev/null || true
    status=0
    wait "$pid" 2>/dev/null || status=$?
    [ "$status" -eq 137 ] && killed=$((killed + 1)) && here=$((here + 1))
    left_work=0
    check_files "$work" "$oldh" "$newh"
    check_listing "$work"
    local leftovers=$left_work
    if ! "${cli[@]}" "$@" >/dev/null 2>"$home/err.txt"; then
      fail "$name after a kill at ${at} s: $(tr '\n' ' ' <"$home/err.txt")"
      continue
    fi
    left_work=0
    check_files "$work" "$newh" "$newh"
    [ "$left_work" -eq 0 ] || fail "$name: $left_work work files left after a complete run"
    printf "  %-12s kill at %6s s of %s s%s\n" "$name" "$at" "$full" \
      "$([ "$leftovers" -gt 0 ] && echo ", $leftovers work files left, removed by the next run")"
  done
  echo "$name: $kills kills, $here of them before the run's end, $((failures - before)) failures"
}

if [[ $parts == *rewrites* ]]; then
describe_project "$src"

# The states the kills go between.
old_src="$out/work-old.txt"
hashes "$src" >"$old_src"

traced="$out/work-traced"
cp -r "$src" "$traced"
"${cli[@]}" trace add "$traced/BENCH.MAK" >/dev/null
hashes "$traced" >"$out/work-traced.txt"

errored="$out/work-errored"
cp -r "$src" "$errored"
"${cli[@]}" errors add "$errored/BENCH.MAK" >/dev/null
hashes "$errored" >"$out/work-errored.txt"

kill_runs "trace add" "$src" "$old_src" "$out/work-traced.txt" trace add "$out/work-kill/BENCH.MAK"
# SIGTERM instead of a kill, at a random moment of a whole run as the kills come:
# during the rewrites the run stops between two files, removes its own work files,
# says how far it got and exits 130; outside a write (reading the project, between
# the module and the project file) the signal ends it as it ends any program (143),
# which leaves what a kill there leaves, and is checked as a kill is.
interrupted=0
ended=0
for ((i = 0; i < kills; i++)); do
  rm -rf "$out/work-kill"
  cp -r "$src" "$out/work-kill"
  at=$(awk -v f="$last_full" -v r="$RANDOM" 'BEGIN { printf "%.3f", f * r / 32768 }')
  "${cli[@]}" trace add "$out/work-kill/BENCH.MAK" >"$home/term.txt" 2>&1 &
  pid=$!
  sleep "$at"
  kill -TERM "$pid" 2>/dev/null || true
  status=0
  wait "$pid" 2>/dev/null || status=$?
  left_work=0
  check_files "$out/work-kill" "$old_src" "$out/work-traced.txt"
  if [ "$status" -eq 130 ]; then
    interrupted=$((interrupted + 1))
    grep -q -E "Interrupted After ([0-9]+ Of [0-9]+ Files; Run Again To Finish, Or Remove|The Last File; Every File Written Is Complete)." "$home/term.txt" ||
      fail "SIGTERM: exit 130 without saying how far it got"
    [ "$left_work" -eq 0 ] || fail "SIGTERM: $left_work work files left by an interrupted run"
  elif [ "$status" -eq 143 ]; then
    ended=$((ended + 1))
    [ "$left_work" -eq 0 ] || fail "SIGTERM: $left_work work files left by a run the signal ended"
    check_listing "$out/work-kill"
  elif [ "$status" -ne 0 ]; then
    fail "SIGTERM: exit $status"
  fi
done
echo "trace add under SIGTERM: $kills runs, $interrupted stopped with exit 130 and no work file," \
  "$ended ended by the signal outside a write"

kill_runs "errors add" "$src" "$old_src" "$out/work-errored.txt" errors add "$out/work-kill/BENCH.MAK"

# Restore: a backup of the untouched project put back over the traced one.
backup="$out/work-backup"
"${cli[@]}" backup "$src/BENCH.MAK" "$backup" --project >/dev/null
rm -f "$src/LUMTR96.INI"
# What the restore leaves: the backup's files over the traced project (whose module
# stays in the directory, no longer listed).
restored="$out/work-restored"
cp -r "$traced" "$restored"
"${cli[@]}" restore "$restored/BENCH.MAK" "$backup" --project >/dev/null
hashes "$restored" >"$out/work-restored.txt"
kill_runs "restore" "$traced" "$out/work-traced.txt" "$out/work-restored.txt" \
  restore "$out/work-kill/BENCH.MAK" "$backup" --project

# Two operations started together on one project.
pairs=14
refused=0
for ((i = 0; i < pairs; i++)); do
  work="$out/work-pair"
  rm -rf "$work"
  cp -r "$src" "$work"
  "${cli[@]}" trace add "$work/BENCH.MAK" >"$home/a.txt" 2>&1 &
  pa=$!
  "${cli[@]}" errors add "$work/BENCH.MAK" >"$home/b.txt" 2>&1 &
  pb=$!
  sa=0; sb=0
  wait "$pa" || sa=$?
  wait "$pb" || sb=$?
  for x in a b; do
    if grep -q "Another Lumetra Operation Is Running On This Project." "$home/$x.txt"; then
      refused=$((refused + 1))
    fi
  done
  # Whatever ran is undone; a refused one changed nothing.
  "${cli[@]}" errors remove "$work/BENCH.MAK" >/dev/null
  "${cli[@]}" trace remove "$work/BENCH.MAK" >/dev/null
  rm -f "$work/LUMTR96.INI"
  checked=$((checked + $(ls "$work" | wc -l)))
  diff -r -q "$src" "$work" >/dev/null || fail "two operations at once: the project differs after undoing both"
  [ "$sa" -eq 0 ] || [ "$sb" -eq 0 ] || fail "two operations at once: both failed"
done
echo "two operations at once: $pairs pairs, $refused refused, every byte given back unless listed above"

fi

# One output, killed: OUTPUT holds "old output" before each run; after the kill it
# must hold that or what a whole run writes (as NORMALIZE prints it: times and
# dates vary), and the next whole run must leave no work file beside it.
normalize_text() { sed -E 's/[0-9]+/N/g' "$1" | md5sum | cut -d' ' -f1; }
normalize_pdf() { pdftotext -q "$1" - 2>/dev/null | sed -E 's/[0-9]+/N/g' | md5sum | cut -d' ' -f1 || echo invalid; }
work_files_in() { find "$1" -maxdepth 1 -name 'TempFile*.$$$' 2>/dev/null | wc -l; }

kill_output() {
  local name="$1" output="$2" normalize="$3"
  shift 3
  local dir a b full i at pid want got leftovers before=$failures old=0 new=0 removed=0
  dir=$(dirname "$output")
  a=$(now)
  "${cli[@]}" "$@" >/dev/null 2>&1 || fail "$name: a whole run failed"
  b=$(now)
  full=$(elapsed "$a" "$b")
  want=$("$normalize" "$output")
  for ((i = 0; i < kills; i++)); do
    echo "old output" >"$output"
    at=$(awk -v f="$full" -v r="$RANDOM" 'BEGIN { printf "%.3f", f * r / 32768 }')
    "${cli[@]}" "$@" >/dev/null 2>&1 &
    pid=$!
    sleep "$at"
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null && true
    checked=$((checked + 1))
    if [ "$(head -c 11 "$output" 2>/dev/null | tr -d '\0')" = "old output" ] && [ "$(stat -c %s "$output")" -eq 11 ]; then
      old=$((old + 1))
    elif [ "$("$normalize" "$output")" = "$want" ]; then
      new=$((new + 1))
    else
      fail "$name: killed at $at s, $output is neither the old output nor a whole new one"
    fi
    leftovers=$(work_files_in "$dir")
    "${cli[@]}" "$@" >/dev/null 2>&1 || fail "$name: the run after a kill failed"
    [ "$(work_files_in "$dir")" -eq 0 ] || fail "$name: work files left after a whole run"
    [ "$leftovers" -gt 0 ] && removed=$((removed + leftovers))
  done
  echo "$name: $kills kills ($full s a run): $old old, $new new, $removed work files left by kills and removed by the next run, $((failures - before)) failures"
}

if [[ $parts == *outputs* ]]; then
# A project of 60,000 lines with a trace of 20,000 records for the PDFs (a second or
# so a run), one with a trace of a million records for the export.
small="$out/work-small"
"$bin/lumetra-bench-gen" project "$small" 200 300 >/dev/null
"$bin/lumetra-bench-gen" trace "$small/LUMTR96.DAT" 20000 >/dev/null
traced_big="$out/work-trace"
"$bin/lumetra-bench-gen" project "$traced_big" 20 100 >/dev/null
"$bin/lumetra-bench-gen" trace "$traced_big/LUMTR96.DAT" 1000000 >/dev/null
reports="$out/work-reports"
mkdir -p "$reports"
kill_output "xref --to" "$reports/XREF.TXT" normalize_text xref "$src/BENCH.MAK" --to "$reports/XREF.TXT"
kill_output "export --to" "$reports/TRACE.FOLDED" normalize_text \
  export "$traced_big/BENCH.MAK" --format folded --to "$reports/TRACE.FOLDED"
kill_output "report trace --pdf" "$reports/TRACE.PDF" normalize_pdf \
  report trace "$small/BENCH.MAK" --pdf "$reports/TRACE.PDF"
kill_output "print-source --pdf" "$reports/SOURCE.PDF" normalize_pdf \
  print-source "$small/BENCH.MAK" --pdf --to "$reports/SOURCE.PDF"

# Moves across file systems: marked copies from /dev/shm into /tmp, killed; every
# file must be whole at its source or at the target, none lost, none cut.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  shm=$(mktemp -d /dev/shm/lumetra-kill.XXXXXX)
  target=$(mktemp -d /tmp/lumetra-kill.XXXXXX)
  trap 'rm -rf "$home" "$out"/work-* "$shm" "$target"' EXIT
  make_copies() {
    rm -rf "$shm/tree" "$target"/*
    for d in 1 2 3 4 5 6 7 8; do
      mkdir -p "$shm/tree/d$d"
      for f in 1 2 3 4 5; do
        head -c $((1 << 20)) /dev/urandom >"$shm/tree/d$d/F$f.VBX"
        touch -d "2020-01-0$d" "$shm/tree/d$d/F$f.VBX"
      done
    done
    (cd "$shm/tree" && find . -type f -exec md5sum {} + | awk '{ print $1 }' | sort -u) >"$shm/sums"
  }
  # What the tree and the target hold: "lost" for a file in neither, "cut" for one
  # whose bytes are no file's (a copy in both places, a kill between the copy and
  # the removal of its source, loses nothing).
  sums_now() {
    { find "$shm/tree" -type f -exec md5sum {} +; find "$target" -maxdepth 1 -type f ! -name 'TempFile*' -exec md5sum {} +; } |
      awk '{ print $1 }' | sort -u >"$shm/now"
    comm -23 "$shm/sums" "$shm/now" | sed 's/^/lost /'
    comm -13 "$shm/sums" "$shm/now" | sed 's/^/cut /'
  }
  make_copies
  a=$(now)
  "${cli[@]}" dups "$shm/tree" --ext VBX --mark duplicates --move-marked "$target" >/dev/null 2>&1 ||
    fail "dups --move-marked: a whole run failed"
  b=$(now)
  full=$(elapsed "$a" "$b")
  [ -z "$(sums_now)" ] || fail "dups --move-marked: a whole run lost or cut a file"
  before=$failures
  removed=0
  for ((i = 0; i < kills; i++)); do
    make_copies
    at=$(awk -v f="$full" -v r="$RANDOM" 'BEGIN { printf "%.3f", f * r / 32768 }')
    "${cli[@]}" dups "$shm/tree" --ext VBX --mark duplicates --move-marked "$target" >/dev/null 2>&1 &
    pid=$!
    sleep "$at"
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null && true
    checked=$((checked + 40))
    [ -z "$(sums_now)" ] || fail "dups --move-marked: killed at $at s: $(sums_now | head -1)"
    leftovers=$(work_files_in "$target")
    "${cli[@]}" dups "$shm/tree" --ext VBX --mark duplicates --move-marked "$target" >/dev/null 2>&1 ||
      fail "dups --move-marked: the run after a kill failed"
    [ -z "$(sums_now)" ] || fail "dups --move-marked: the run after a kill: $(sums_now | head -1)"
    [ "$(work_files_in "$target")" -eq 0 ] || fail "dups --move-marked: work files left after a whole run"
    removed=$((removed + leftovers))
  done
  echo "dups --move-marked /dev/shm -> /tmp: $kills kills ($full s a run), $removed work files left by kills and removed by the next run, $((failures - before)) failures"
fi

fi

echo "kills: $killed of $((3 * kills)) rewrite runs killed before their end, files checked: $checked, failures: $failures"
[ "$failures" -eq 0 ]
