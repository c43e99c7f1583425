#!/usr/bin/env bash
# The source code printer's disk listing of a large project against cat.
#   bench/bench_print_source.sh [BUILD_DIR]   (default: build)
# Generates bench/out/print_source/source/ (1,000 files, over a million lines) when
# missing. Then: `cat` of every form and module into one file, and `print-source
# --to FILE` (page headers every 60 lines, lines broken at 80 columns) without and
# with --line-numbers, with times, the ratio to cat (goal: under 3) and peak memory.
set -euo pipefail
. "$(dirname "$0")/lib.sh" "$@"
out="$root/bench/out/print_source"
src="$out/source"

need_built "lumetra-cli and lumetra-bench-gen" "$bin/lumetra-cli" "$bin/lumetra-bench-gen"
[ -f "$src/BENCH.MAK" ] || "$bin/lumetra-bench-gen" project "$src"
rm -f "$src/LUMTR96.INI"
describe_project "$src"

home="$(mktemp -d)"
trap 'rm -rf "$home" "$out"/work-* "$out"/*.txt' EXIT
rm -rf "$out"/work-*
cli_env=(LUMETRA_HOME="$home" XDG_CONFIG_HOME="$home")

a=$(now)
cat "$src"/*.BAS "$src"/*.FRM >"$out/cat.txt"
b=$(now)
cat_time=$(elapsed "$a" "$b")
printf "%-24s %8s s   %s bytes\n" "cat" "$cat_time" "$(wc -c <"$out/cat.txt")"

# run LABEL OPTIONS...: the listing of the whole project into one file.
run() {
  local label="$1"
  shift
  time_cli "$label" "$src" "$out/work-list" print-source --to "$out/listing.txt" "$@"
  printf "%-32s %8s s   ratio to cat %5.2f (goal < 3)   cpu user+sys %s s   peak RSS %6d kB   %s\n" \
    "$label" "$run_time" "$(awk -v t="$run_time" -v c="$cat_time" 'BEGIN { print t / c }')" \
    "$run_cpu" "$run_rss" "$run_out"
  echo "  listing: $(wc -l <"$out/listing.txt") lines, $(wc -c <"$out/listing.txt") bytes"
  rm -rf "$out/work-list"
}
run "print-source --to FILE"
run "print-source --to FILE --line-numbers" --line-numbers
