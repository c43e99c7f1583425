#!/usr/bin/env bash
# The language server on the generated 1,000-file project with the million-record
# trace as its LUMTR96.DAT: the index (initialize answered, then exit) against `cat`
# of the sources, then references and codeLens requests timed by a small client.
#   bench/bench_lsp.sh [BUILD_DIR]   (default: build)
# Goals: the project indexed (initialize answered) in under a second; a references
# or codeLens request under 50 ms; the server's memory in proportion to the
# declarations and references (its peak is printed beside the project's size).
# The trace's figures are read on a thread of their own: the time until the first
# lens has them is printed too.
set -euo pipefail
. "$(dirname "$0")/lib.sh" "$@"
. "$(dirname "$0")/trace_lib.sh"
need_built "lumetra-cli" "$bin/lumetra-cli"

big="$(bench_project big)"
describe_project "$big" "project"
trace_project 1m
traced_project "$big"
mapfile -t sources < <(source_files "$big")

cat_sources() { measured cat "${sources[@]}"; }
index() { measured env LUMETRA_HOME="$home" python3 "$root/bench/lsp_client.py" "$bin/lumetra-cli" "$traced" index; }
pairs "lsp index, whole process" - no_prepare cat_sources index
# The index as the client sees it: initialize sent to its answer.
times=()
for ((i = 0; i < bench_pairs; i++)); do
  times+=("$(LUMETRA_HOME="$home" python3 "$root/bench/lsp_client.py" "$bin/lumetra-cli" "$traced" index)")
done
s=($(stats "${times[@]}"))
awk -v m="${s[0]}" -v t="${s[1]}" 'BEGIN { printf "  initialize answered: min %.3f s, median %.3f s: %s (under 1 s)\n", m, t, (t < 1 ? "GOAL MET" : "GOAL MISSED") }'
LUMETRA_HOME="$home" python3 "$root/bench/lsp_client.py" "$bin/lumetra-cli" "$traced" requests 20
