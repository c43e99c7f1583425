#!/usr/bin/env bash
# The source code formatter on a large project against the file system's floor of
# replacing every file through a work file and a rename.
#   bench/bench_format.sh [BUILD_DIR]   (default: build)
# Generates bench/out/format/source/ (1,000 files, over a million lines) when
# missing. Then: `cp -r`, the replace floor, and `format` on a fresh copy, with
# times, the ratio to the floor (goal: under 1.3) and peak resident memory. The
# formatted copy is then checked: `format --check` passes on it, formatting it again
# changes no byte, and with the blanks and tabs at the ends of lines (and after a
# leading line number) taken away it is the generated project again.
set -euo pipefail
. "$(dirname "$0")/lib.sh" "$@"
out="$root/bench/out/format"
src="$out/source"

need_built "lumetra-cli and lumetra-bench-gen" "$bin/lumetra-cli" "$bin/lumetra-bench-gen"
[ -f "$src/BENCH.MAK" ] || "$bin/lumetra-bench-gen" project "$src"
rm -f "$src/LUMTR96.INI"
describe_project "$src"

home="$(mktemp -d)"
trap 'rm -rf "$home" "$out"/work-*' EXIT
rm -rf "$out"/work-*
cli_env=(LUMETRA_HOME="$home" XDG_CONFIG_HOME="$home")

time_baselines "$src" "$out/work" 16
time_cli "format" "$src" "$out/work-fmt" format
printf "%-16s %8s s   ratio to floor %5.2f (goal < 1.3)   cpu user+sys %s s   peak RSS %6d kB   %s\n" \
  "format" "$run_time" "$(awk -v t="$run_time" -v f="$floor_time" 'BEGIN { print t / f }')" \
  "$run_cpu" "$run_rss" "$run_out"

# The promises, on the formatted million lines.
env "${cli_env[@]}" "$bin/lumetra-cli" format "$out/work-fmt/BENCH.MAK" --check >/dev/null ||
  { echo "  format --check after format FAILS" >&2; exit 1; }
echo "  format --check after format passes"
cp -r "$out/work-fmt" "$out/work-again"
env "${cli_env[@]}" "$bin/lumetra-cli" format "$out/work-again/BENCH.MAK" >/dev/null
rm -f "$out/work-fmt/LUMTR96.INI" "$out/work-again/LUMTR96.INI"
diff -r -q "$out/work-fmt" "$out/work-again" >/dev/null ||
  { echo "  formatting twice DIFFERS from once" >&2; exit 1; }
echo "  formatting twice gives the bytes of formatting once"
strip_blanks() {
  awk '{ sub(/\r$/, ""); sub(/^[ \t]+/, ""); sub(/[ \t]+$/, "");
         if (!cont && match($0, /^[0-9]+[ \t]+/)) { n = $0; sub(/[ \t].*/, "", n);
           r = substr($0, RLENGTH + 1); $0 = n " " r }
         c = $0; sub(/'"'"'.*/, "", c); sub(/[ \t]+$/, "", c); cont = (c ~ / _$/); print }' "$1"
}
for f in "$src"/*.BAS "$src"/*.FRM; do
  name=$(basename "$f")
  if ! cmp -s <(strip_blanks "$f") <(strip_blanks "$out/work-fmt/$name"); then
    echo "  $name: more than blanks changed" >&2
    exit 1
  fi
done
echo "  only blanks at the ends of lines changed"
