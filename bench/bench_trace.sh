#!/usr/bin/env bash
# Trace code on a large project against copying it with cp.
#   bench/bench_trace.sh [BUILD_DIR]   (default: build)
# Generates bench/out/trace/source/ (1,000 files, over a million lines) and
# bench/out/trace/long/ (100 files ten times as long, the same lines in all) when
# missing. Then, in one run: `cp -r` of the project, `trace add` on a fresh copy
# and `trace remove` on a copy of what the add left, with times, ratios to cp and
# peak resident memory; the removal must give back the project byte for byte. The
# long-file project shows that memory does not grow with the size of a file.
set -euo pipefail
. "$(dirname "$0")/lib.sh" "$@"
out="$root/bench/out/trace"

need_built "lumetra-cli and lumetra-bench-gen" "$bin/lumetra-cli" "$bin/lumetra-bench-gen" \
  "$bin/LUMTR96.BAS"
[ -f "$out/source/BENCH.MAK" ] || "$bin/lumetra-bench-gen" project "$out/source"
[ -f "$out/long/BENCH.MAK" ] || "$bin/lumetra-bench-gen" project "$out/long" 100 11000

# A private program directory (the master module, our own CURPROJ.INI).
home="$(mktemp -d)"
cp "$bin/LUMTR96.BAS" "$home/"
trap 'rm -rf "$home" "$out"/work-*' EXIT
rm -rf "$out"/work-*

cli_env=(LUMETRA_HOME="$home" XDG_CONFIG_HOME="$home")

# run NAME FROM-DIR WORK-DIR COMMAND...: time_cli, then a line of times and ratios.
run() {
  time_cli "$@"
  printf "%-22s %8s s   ratio to cp %6.2f   cpu user+sys %s s   peak RSS %6d kB   %s\n" \
    "$1" "$run_time" "$(awk -v t="$run_time" -v c="$cp_time" 'BEGIN { print t / c }')" "$run_cpu" \
    "$run_rss" "$run_out"
}

for project in source long; do
  src="$out/$project"
  rm -f "$src/LUMTR96.INI"
  describe_project "$src" "$project"
  time_baselines "$src" "$out/work-$project" 22

  run "trace add ($project)" "$src" "$out/work-add-$project" trace add
  run "trace remove ($project)" "$out/work-add-$project" "$out/work-rm-$project" trace remove
  same_as "$src" "$out/work-rm-$project" "trace ($project)"
  rm -rf "$out"/work-*
done
