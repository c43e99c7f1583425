#!/usr/bin/env bash
# The duplicate file search against find on the same tree.
#   bench/bench_dups.sh [BUILD_DIR]   (default: build)
# Generates bench/out/dups/ (200,000 files in 12,010 directories, 20,000 of them
# .VBX with repeating names) when missing, then times, warm, `find DIR -iname
# '*.vbx'` and `lumetra-cli dups DIR` (which also sorts, groups and prints every
# copy) in alternated pairs, and prints both, their ratio (goal: median at most
# 1.5) and the peak resident
# memory of the search over the whole tree and over one tenth of it for an
# extension nothing has: what the walk itself holds does not grow with the tree.
set -euo pipefail
. "$(dirname "$0")/lib.sh" "$@"
out="$root/bench/out/dups"

need_built "lumetra-cli and lumetra-bench-gen" "$bin/lumetra-cli" "$bin/lumetra-bench-gen"
if [ ! -f "$out/.complete" ]; then
  rm -rf "$out"
  mkdir -p "$out"
  echo "generating $out ..."
  "$bin/lumetra-bench-gen" dups "$out"
  touch "$out/.complete"
fi
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT

echo "tree: $(find "$out" -type f | wc -l) files, $(find "$out" -type d | wc -l) directories," \
  "$(find "$out" -iname '*.vbx' | wc -l) .VBX"
find "$out" -iname '*.vbx' >/dev/null  # warm the cache for both

find_vbx() { measured find "$out" -iname '*.vbx'; }
dups() { measured env LUMETRA_HOME="$home" "$bin/lumetra-cli" dups "$out"; }
pairs "dups vs find -iname" 1.5 no_prepare find_vbx dups

rss() {
  LUMETRA_HOME="$home" /usr/bin/time -v -o "$home/time.txt" "$bin/lumetra-cli" dups "$@" >/dev/null
  awk -F': ' '/Maximum resident set size/ { print $2 }' "$home/time.txt"
}
echo "  peak memory: whole tree .VBX $(rss "$out") kB;" \
  "no matches: whole tree $(rss "$out" --ext ZZZ) kB, one tenth $(rss "$out/SYS00000" --ext ZZZ) kB"
