#!/usr/bin/env bash
# lumetra-cli coverage of the generated 1,000-file project over the million-record
# trace, as text and as an lcov tracefile, against `cat` of the trace and against
# `lumetra-cli profile` of the same trace (the one pass over the trace coverage
# makes too).
#   bench/bench_coverage.sh [BUILD_DIR]   (default: build)
# Goal (median ratio): at most 1.5x the profile: reading the project's sources and
# matching its procedures adds at most half the trace's pass.
set -euo pipefail
. "$(dirname "$0")/lib.sh" "$@"
. "$(dirname "$0")/trace_lib.sh"

big="$(bench_project big)"
describe_project "$big" "project"
trace_project 1m
traced_project "$big"

profile() { measured "${cli[@]}" profile "$traced/BENCH.MAK"; }
operation=(coverage "$traced/BENCH.MAK")
pairs "coverage text (cat)" - no_prepare cat_trace trace_tool
tail -1 "$home/stdout.txt"
pairs "coverage text (profile)" 1.5 no_prepare profile trace_tool
operation=(coverage "$traced/BENCH.MAK" --format lcov --to "$home/bench.info")
pairs "coverage lcov (profile)" 1.5 no_prepare profile trace_tool
