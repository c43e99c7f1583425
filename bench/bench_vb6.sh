#!/usr/bin/env bash
# Trace code, line numbers and error code on a large VB6 project against copying
# it with cp and against the replace floor.
#   bench/bench_vb6.sh [BUILD_DIR]   (default: build)
# Generates bench/out/vb6/source/ (BENCH.VBP: 1,000 forms, modules and classes,
# over a million lines) when missing. Then `cp -r`, the replace floor, and each add
# on a fresh copy followed by its removal on a copy of what the add left, with
# times, ratios and peak resident memory; each removal must give back the project
# byte for byte.
set -euo pipefail
. "$(dirname "$0")/lib.sh" "$@"
out="$root/bench/out/vb6"
src="$out/source"
project_file=BENCH.VBP

need_built "lumetra-cli and lumetra-bench-gen" "$bin/lumetra-cli" "$bin/lumetra-bench-gen" \
  "$bin/LUMTR96.BAS" "$bin/LUMTR32.BAS"
[ -f "$src/$project_file" ] || "$bin/lumetra-bench-gen" project-vb6 "$src"
rm -f "$src/LUMTR96.INI"

files=("$src"/*.frm "$src"/*.bas "$src"/*.cls)
echo "files: ${#files[@]}, lines: $(cat "${files[@]}" | wc -l), bytes: $(cat "${files[@]}" | wc -c)"

# A private program directory (the masters, our own CURPROJ.INI).
home="$(mktemp -d)"
cp "$bin/LUMTR96.BAS" "$bin/LUMTR32.BAS" "$home/"
trap 'rm -rf "$home" "$out"/work-*' EXIT
rm -rf "$out"/work-*
cli_env=(LUMETRA_HOME="$home" XDG_CONFIG_HOME="$home")

time_baselines "$src" "$out/work" 16

# run NAME FROM-DIR WORK-DIR COMMAND...: time_cli, then a line of times and ratios.
run() {
  time_cli "$@"
  printf "%-16s %8s s   ratio to cp %6.2f   to floor %5.2f   cpu user+sys %s s   peak RSS %6d kB   %s\n" \
    "$1" "$run_time" "$(awk -v t="$run_time" -v c="$cp_time" 'BEGIN { print t / c }')" \
    "$(awk -v t="$run_time" -v f="$floor_time" 'BEGIN { print t / f }')" "$run_cpu" \
    "$run_rss" "$run_out"
}

env "${cli_env[@]}" "$bin/lumetra-cli" scan "$src/$project_file" >"$home/scan.txt"
head -1 "$home/scan.txt"
rm -f "$src/LUMTR96.INI"
for operation in trace lines errors; do
  run "$operation add" "$src" "$out/work-add-$operation" "$operation" add
  run "$operation remove" "$out/work-add-$operation" "$out/work-rm-$operation" "$operation" remove
  same_as "$src" "$out/work-rm-$operation" "$operation"
  rm -rf "$out/work-add-$operation" "$out/work-rm-$operation"
done
