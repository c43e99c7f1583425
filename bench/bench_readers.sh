#!/usr/bin/env bash
# The commands that read the whole project against cat of its sources, on the
# real-size and the million-line projects.
#   bench/bench_readers.sh [BUILD_DIR] [KIND...]   (default: build; real big)
# scan and xref (text and CSV rows, both work files written into the project
# directory) against `cat` of the sources to /dev/null; print-source's disk listing
# against `cat` of the sources into one file. Pairs alternated, both sides on the
# same warm page cache. Goals (median ratio): scan 3, xref 3, print-source 3; xref's
# peak memory at most 40 bytes per source line.
set -euo pipefail
. "$(dirname "$0")/lib.sh" "${1:-}"
shift || true
kinds=("$@")
[ ${#kinds[@]} -gt 0 ] || kinds=(real big)

need_built "lumetra-cli and lumetra-bench-gen" "$bin/lumetra-cli" "$bin/lumetra-bench-gen"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
cli=(env LUMETRA_HOME="$home" XDG_CONFIG_HOME="$home" "$bin/lumetra-cli")

files=()
cat_null() { measured cat "${files[@]}"; }
cat_file() { cat "${files[@]}" >"$home/cat.txt"; }
tool() { measured "${cli[@]}" "${operation[@]}"; }
clean_project() { rm -f "$src/LUMTR96.INI" "$src/PROCXREF.DAT" "$src/VARXREF.DAT" "$home/listing.txt"; }

for kind in "${kinds[@]}"; do
  src=$(bench_project "$kind")
  pf=$(project_file_of "$src")
  mapfile -t files < <(source_files "$src")
  describe_project "$src" "$kind"
  lines=$(cat "${files[@]}" | wc -l)

  operation=(scan "$src/$pf")
  pairs "scan" 3 clean_project cat_null tool
  for format in text csv; do
    operation=(xref "$src/$pf" --format "$format")
    pairs "xref $format" 3 clean_project cat_null tool
    awk -v r="$pair_rss" -v l="$lines" 'BEGIN { b = r * 1024 / l;
      printf "  %-28s %.1f bytes per source line  %s\n", "xref peak memory", b,
        (b <= 40 ? "GOAL MET (<= 40)" : "GOAL MISSED (<= 40)") }'
  done
  operation=(print-source "$src/$pf" --to "$home/listing.txt")
  pairs "print-source --to FILE" 3 clean_project cat_file tool
  operation=(print-source "$src/$pf" --to "$home/listing.txt" --line-numbers)
  pairs "print-source --line-numbers" 3 clean_project cat_file tool
  clean_project
done
