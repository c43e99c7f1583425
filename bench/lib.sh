# What the bench scripts share; sourced by each after `set -euo pipefail`:
#   . "$(dirname "$0")/lib.sh" "$@"
# Sets root (the repository), build (the first argument, default build) and bin.
#
# Every timed comparison goes through `pairs`: both sides start from the same state
# (the script's PREPARE function brings the input there before each run, untimed),
# one warm-up pair, then BENCH_PAIRS (default 5) pairs with the order of the two
# sides alternated, and the verdict is taken from the median of the per-pair ratios.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
bin="$build/bin"
bench_pairs="${BENCH_PAIRS:-5}"

# need_built TARGETS FILE...: stops, naming the targets to build, when a file is not
# there (a program, a name without a dot, also when it is not executable).
need_built() {
  local targets="$1" file
  shift
  for file in "$@"; do
    if [ ! -e "$file" ] || { [[ "$(basename "$file")" != *.* ]] && [ ! -x "$file" ]; }; then
      echo "missing $file: build the targets $targets first" >&2
      exit 1
    fi
  done
}

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.4f", b - a }'; }
load_average() { cut -d' ' -f1-3 /proc/loadavg; }

# bench_project KIND: the generated project of that kind, made once under
# bench/out/projects/ and shared by every bench; prints its directory.
#   big       1,000 files, about 1.1 million lines (VB3, BENCH.MAK)
#   real      300 files, about 150,000 lines, a few wide procedures (VB3, BENCH.MAK)
#   big-vb6   the big project in VB6 form (BENCH.VBP)
#   real-vb6  the real-size project in VB6 form (BENCH.VBP)
bench_project() {
  local dir="$root/bench/out/projects/$1"
  if [ ! -f "$dir/.complete" ]; then
    rm -rf "$dir"
    case "$1" in
      big) "$bin/lumetra-bench-gen" project "$dir" >&2 ;;
      real) "$bin/lumetra-bench-gen" project-real "$dir" >&2 ;;
      big-vb6) "$bin/lumetra-bench-gen" project-vb6 "$dir" >&2 ;;
      real-vb6) "$bin/lumetra-bench-gen" project-real-vb6 "$dir" >&2 ;;
      *) echo "bench_project: unknown kind $1" >&2; exit 1 ;;
    esac
    touch "$dir/.complete"
  fi
  rm -f "$dir/LUMTR96.INI"
  echo "$dir"
}

# project_file_of DIR: the project file's name in DIR (BENCH.MAK or BENCH.VBP).
project_file_of() { if [ -f "$1/BENCH.VBP" ]; then echo BENCH.VBP; else echo BENCH.MAK; fi; }

# source_files DIR: the project's forms, modules and classes, one per line.
source_files() { find "$1" -maxdepth 1 -type f \( -iname '*.bas' -o -iname '*.frm' -o -iname '*.cls' \) | sort; }

# describe_project DIR [LABEL]: prints the project's file, line and byte counts and
# reads its sources once, so the timed runs start with a warm page cache.
describe_project() {
  local files
  mapfile -t files < <(source_files "$1")
  echo "${2:+$2: }files: ${#files[@]}, lines: $(cat "${files[@]}" | wc -l), bytes: $(cat "${files[@]}" | wc -c)"
}

# fresh_copy FROM TO: TO becomes a copy of FROM, written to disk (synced) so that a
# timed run on it starts with nothing of the copy still waiting in the page cache.
fresh_copy() {
  rm -rf "$2"
  cp -r "$1" "$2"
  rm -f "$2/LUMTR96.INI" "$2/.complete"
  sync -f "$2"
}

# measured COMMAND...: runs COMMAND with its peak memory recorded in $measure_file
# (both sides of a pair run through this, so both carry the same small cost). Its
# standard output goes to $measure_out (default /dev/null); a failure stops the bench.
measure_file=""
measure_out=/dev/null
measured() {
  /usr/bin/time -f %M -o "$measure_file" "$@" >"$measure_out" 2>"$measure_file.err" || {
    echo "failed: $*" >&2
    cat "$measure_file.err" >&2
    exit 1
  }
}

# stats VALUES...: "min median" of the values.
stats() {
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END {
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%s %s", v[1], m }'
}

# pairs LABEL GOAL PREPARE BASE TOOL: times the functions BASE and TOOL, each after
# PREPARE (called untimed with "base" or "tool" as its argument), one warm-up pair
# then $bench_pairs pairs, alternating which side runs first. Prints both sides' min
# and median, the min and median of the ratios TOOL/BASE, the tool's peak memory,
# the load average, and GOAL MET when the median ratio is at most GOAL (a GOAL of
# "-" prints the figures without a verdict). Sets pair_base and pair_tool (medians,
# seconds), pair_ratio (median) and pair_rss (the tool's largest peak, kB).
pairs() {
  local label="$1" goal="$2" prepare="$3" base="$4" tool="$5"
  local scratch
  scratch="$(mktemp -d)"
  measure_file="$scratch/rss"
  local base_times=() tool_times=() ratios=() rss_max=0 i side a b t_base t_tool first
  for ((i = 0; i <= bench_pairs; i++)); do
    if ((i % 2)); then first=tool; else first=base; fi
    for side in "$first" "$([ "$first" = base ] && echo tool || echo base)"; do
      "$prepare" "$side"
      a=$(now)
      if [ "$side" = base ]; then "$base"; else "$tool"; fi
      b=$(now)
      if [ "$side" = base ]; then
        t_base=$(elapsed "$a" "$b")
      else
        t_tool=$(elapsed "$a" "$b")
        local rss
        rss=$(tail -1 "$measure_file" 2>/dev/null || echo 0)
        [[ "$rss" =~ ^[0-9]+$ ]] && ((rss > rss_max)) && rss_max=$rss
      fi
    done
    ((i == 0)) && continue  # the warm-up pair
    base_times+=("$t_base")
    tool_times+=("$t_tool")
    ratios+=("$(awk -v t="$t_tool" -v c="$t_base" 'BEGIN { printf "%.4f", t / c }')")
  done
  rm -rf "$scratch"
  local bs ts rs
  bs=($(stats "${base_times[@]}"))
  ts=($(stats "${tool_times[@]}"))
  rs=($(stats "${ratios[@]}"))
  pair_base=${bs[1]}
  pair_tool=${ts[1]}
  pair_ratio=${rs[1]}
  pair_rss=$rss_max
  local verdict=""
  if [ "$goal" != "-" ]; then
    verdict=$(awk -v r="${rs[1]}" -v g="$goal" \
      'BEGIN { print (r <= g ? "GOAL MET" : "GOAL MISSED") " (median <= " g "x)" }')
  fi
  printf "  %-28s base %7.3f/%7.3f s  tool %7.3f/%7.3f s  ratio %5.2f/%5.2f  peak %7d kB  load %s  %s\n" \
    "$label" "${bs[0]}" "${bs[1]}" "${ts[0]}" "${ts[1]}" "${rs[0]}" "${rs[1]}" "$rss_max" \
    "$(load_average)" "$verdict"
}

# Preparations and baselines the benches share.
no_prepare() { :; }
