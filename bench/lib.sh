# What the bench scripts share; sourced by each after `set -euo pipefail`:
#   . "$(dirname "$0")/lib.sh" "$@"
# Sets root (the repository), build (the first argument, default build) and bin.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
bin="$build/bin"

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
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }

# time_cli NAME FROM-DIR WORK-DIR COMMAND...: copies FROM-DIR to WORK-DIR (not
# timed), then times lumetra-cli COMMAND on the copy's project file ($project_file,
# default BENCH.MAK) with the
# environment in cli_env (an array) and the scratch directory $home. Sets run_time,
# run_rss (kB), run_cpu (user+sys) and run_out (its output on one line).
time_cli() {
  local name="$1" from="$2" work="$3"
  shift 3
  cp -r "$from" "$work"
  rm -f "$work/LUMTR96.INI"
  local a b
  a=$(now)
  env "${cli_env[@]}" /usr/bin/time -v -o "$home/time.txt" \
    "$bin/lumetra-cli" "$@" "$work/${project_file:-BENCH.MAK}" >"$home/out.txt" 2>"$home/err.txt" || {
    echo "$name failed:" >&2
    cat "$home/err.txt" >&2
    exit 1
  }
  b=$(now)
  run_time=$(elapsed "$a" "$b")
  run_rss=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$home/time.txt")
  run_cpu=$(awk -F': ' '/User time/ { u = $2 } /System time/ { s = $2 } END { printf "%.2f+%.2f", u, s }' \
    "$home/time.txt")
  run_out=$(tr -s '\r\n' ' ' <"$home/out.txt")
}

# same_as ORIGINAL-DIR WORK-DIR LABEL: the same bytes, apart from the settings file
# the CLI writes; stops when they differ.
same_as() {
  rm -f "$2/LUMTR96.INI"
  if diff -r -q "$1" "$2" >/dev/null; then
    echo "  $3: round trip gives back every byte"
  else
    echo "  $3: round trip DIFFERS" >&2
    exit 1
  fi
}

# time_floor FROM-DIR WORK-DIR: copies FROM-DIR to WORK-DIR (not timed), then times
# replacing each of its files by an identical copy through a work file and a
# rename: the file system's own cost of any safe in-place rewrite. Sets floor_time.
time_floor() {
  cp -r "$1" "$2"
  sync
  local a b
  a=$(now)
  "$bin/lumetra-bench-gen" replace "$2"
  b=$(now)
  floor_time=$(elapsed "$a" "$b")
}

# describe_project DIR [LABEL]: prints the project's file, line and byte counts and
# reads its sources once, so the timed runs start with a warm page cache.
describe_project() {
  local files=("$1"/*.BAS "$1"/*.FRM)
  echo "${2:+$2: }files: ${#files[@]}, lines: $(cat "${files[@]}" | wc -l), bytes: $(cat "${files[@]}" | wc -c)"
}

# time_baselines FROM-DIR WORK-PREFIX WIDTH: times cp -r of the project and the
# replace floor, printing both with labels WIDTH wide. Sets cp_time and floor_time.
time_baselines() {
  local a b
  a=$(now)
  cp -r "$1" "$2-cp"
  b=$(now)
  cp_time=$(elapsed "$a" "$b")
  printf "%-${3}s %8s s\n" "cp -r" "$cp_time"
  time_floor "$1" "$2-floor"
  printf "%-${3}s %8s s   ratio to cp %6.2f   (every file replaced by a copy through a rename)\n" \
    "replace floor" "$floor_time" "$(awk -v t="$floor_time" -v c="$cp_time" 'BEGIN { print t / c }')"
}
