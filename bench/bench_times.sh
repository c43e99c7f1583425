#!/usr/bin/env bash
# Procedures by time (`lumetra-cli times`) over traces of 100,000 and 1,000,000
# 600-byte records against `cat` of the same trace.
#   bench/bench_times.sh [BUILD_DIR]   (default: build)
# Generates bench/out/trace_100k.dat and trace_1m.dat when missing (shared with the
# other trace benches). Pairs alternated on a warm page cache; cat's own fastest
# and median times are quoted beside the ratio, and the ratio is also given to the
# I/O floor (reading the trace and writing the same bytes of output as times does).
# Goal: the median ratio to cat at most 1.5; memory flat in the trace's size.
# A third trace of a million records names 200,000 procedures, most of them with
# equal call counts: the three sorts of a long list (no goal; the figures).
set -euo pipefail
. "$(dirname "$0")/lib.sh" "$@"
. "$(dirname "$0")/trace_lib.sh"

for size in 100k 1m; do
  trace_project "$size"
  for by in time name; do
    operation=(times "$project/BENCH.MAK" --by "$by")
    trace_pairs "times --by $by" 1.5
  done
done

trace_project 200kp
for by in time calls name; do
  operation=(times "$project/BENCH.MAK" --by "$by")
  trace_pairs "times --by $by" -
done
