#!/usr/bin/env bash
# The profile and the three exports over traces of 100,000 and 1,000,000 600-byte
# records against `cat` of the same trace and against their I/O floor (reading
# the trace and writing the same bytes of output).
#   bench/bench_profile.sh [BUILD_DIR]   (default: build)
# Goals (median ratio): profile at most 2x cat; each export at most 1.5x its I/O
# floor; an export over an existing file no slower than one to a new file. The
# folded export keeps one entry per distinct stack (about 55 bytes each), which is
# its output; every other run's memory is flat in the trace's size.
set -euo pipefail
. "$(dirname "$0")/lib.sh" "$@"
. "$(dirname "$0")/trace_lib.sh"

remove_export() { rm -f "$home/export.out"; }
keep_export() { [ -f "$home/export.out" ] || "${cli[@]}" "${operation[@]}" >/dev/null; }
export_new() { remove_export; measured "${cli[@]}" "${operation[@]}"; }
export_over() { keep_export; measured "${cli[@]}" "${operation[@]}"; }

for size in 100k 1m; do
  trace_project "$size"
  operation=(profile "$project/BENCH.MAK")
  trace_pairs "profile" 2
  for format in chrome speedscope folded; do
    operation=(export "$project/BENCH.MAK" --format "$format" --to "$home/export.out")
    remove_export
    "${cli[@]}" "${operation[@]}" >/dev/null
    output_bytes=$(stat -c %s "$home/export.out")
    pairs "export $format" - remove_export cat_trace trace_tool
    pairs "export $format (I/O floor)" 1.5 remove_export io_floor trace_tool
    printf "  %-28s output %d bytes\n" "" "$output_bytes"
  done
  operation=(export "$project/BENCH.MAK" --format chrome --to "$home/export.out")
  pairs "chrome over an existing file" 1.1 no_prepare export_new export_over
done
