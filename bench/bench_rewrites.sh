#!/usr/bin/env bash
# Every project rewrite against the durable replace floor, on the real-size and the
# million-line projects, VB3 and VB6.
#   bench/bench_rewrites.sh [BUILD_DIR] [KIND...]   (default: build; real big real-vb6 big-vb6)
# For each operation (trace, lines, errors add and remove, module update, restore,
# format) both sides start from the same synced copy of the same input: the floor
# (`lumetra-bench-gen replace --durable`: every file replaced by an identical copy,
# all work files flushed by one syncfs before the renames) and the operation. The
# removals start from what their add left; restore puts back the generated project
# over an instrumented copy. Goal: the median ratio to the floor at most 1.0. After
# the timings: each removal gives back every byte, and the formatter's promises
# (`format --check` passes after format; formatting twice changes nothing).
set -euo pipefail
. "$(dirname "$0")/lib.sh" "${1:-}"
shift || true
kinds=("$@")
[ ${#kinds[@]} -gt 0 ] || kinds=(real big real-vb6 big-vb6)

need_built "lumetra-cli and lumetra-bench-gen" "$bin/lumetra-cli" "$bin/lumetra-bench-gen" \
  "$bin/LUMTR96.BAS" "$bin/LUMTR32.BAS"
work="$root/bench/out/rewrites"
home="$(mktemp -d)"
cp "$bin/LUMTR96.BAS" "$bin/LUMTR32.BAS" "$home/"
trap 'rm -rf "$home" "$work"' EXIT
rm -rf "$work"
mkdir -p "$work"
cli=(env LUMETRA_HOME="$home" XDG_CONFIG_HOME="$home" "$bin/lumetra-cli" --yes)

# The state a run starts from ($input), the copy it runs on ($target), the command.
input=""
target="$work/target"
operation=()
prepare_copy() { fresh_copy "$input" "$target"; }
floor_dir="$target"
floor() { measured "$bin/lumetra-bench-gen" replace --durable "$floor_dir"; }
tool() { measured "${cli[@]}" "${operation[@]}"; }

# rewrite LABEL INPUT-DIR ARGS...: pairs of the floor and `lumetra-cli ARGS` (the
# word PROJECT in ARGS stands for the target's project file).
rewrite() {
  local label="$1"
  input="$2"
  shift 2
  operation=()
  local arg
  for arg in "$@"; do
    if [ "$arg" = PROJECT ]; then operation+=("$target/$pf"); else operation+=("$arg"); fi
  done
  pairs "$label" 1.0 prepare_copy floor tool
}

# snapshot NAME FROM-DIR ARGS...: NAME under $work holds FROM-DIR after ARGS ran on it.
snapshot() {
  local name="$1" from="$2"
  shift 2
  fresh_copy "$from" "$work/$name"
  local args=() arg
  for arg in "$@"; do
    if [ "$arg" = PROJECT ]; then args+=("$work/$name/$pf"); else args+=("$arg"); fi
  done
  "${cli[@]}" "${args[@]}" >/dev/null
  rm -f "$work/$name/LUMTR96.INI"
}

# same_bytes A B LABEL: the same files, apart from the settings file.
same_bytes() {
  rm -f "$1/LUMTR96.INI" "$2/LUMTR96.INI"
  if diff -r -q -x .complete "$1" "$2" >/dev/null; then
    echo "  $3: gives back every byte"
  else
    echo "  $3: DIFFERS" >&2
    exit 1
  fi
}

for kind in "${kinds[@]}"; do
  src=$(bench_project "$kind")
  pf=$(project_file_of "$src")
  describe_project "$src" "$kind"
  for op in trace lines errors; do
    rewrite "$op add" "$src" "$op" add PROJECT
    snapshot "$op-added" "$src" "$op" add PROJECT
    rewrite "$op remove" "$work/$op-added" "$op" remove PROJECT
    snapshot "$op-removed" "$work/$op-added" "$op" remove PROJECT
    same_bytes "$src" "$work/$op-removed" "$op add then remove"
  done
  # module update rewrites one file: its floor is replacing that file alone.
  floor_dir="$work/module-only"
  prepare_module() { fresh_copy "$input" "$target"; rm -rf "$floor_dir"; mkdir -p "$floor_dir";
    cp "$target/LUMTR96.BAS" "$floor_dir/"; sync -f "$floor_dir"; }
  input="$work/trace-added"
  operation=(module update "$target/$pf")
  pairs "module update" 1.0 prepare_module floor tool
  floor_dir="$target"
  backup="$work/backup"
  rm -rf "$backup"
  "${cli[@]}" backup "$src/$pf" "$backup" >/dev/null 2>&1
  rm -f "$src/LUMTR96.INI"
  rewrite "restore" "$work/trace-added" restore PROJECT "$backup"
  rewrite "format" "$src" format PROJECT

  snapshot formatted "$src" format PROJECT
  "${cli[@]}" format "$work/formatted/$pf" --check >/dev/null ||
    { echo "  format --check after format FAILS" >&2; exit 1; }
  snapshot formatted-again "$work/formatted" format PROJECT
  same_bytes "$work/formatted" "$work/formatted-again" "format twice = once"
  rm -rf "$work"/*-added "$work"/*-removed "$work"/formatted* "$backup"
done
