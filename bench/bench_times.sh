#!/usr/bin/env bash
# Procedures by time over a trace of a million 600-byte records (600 MB) against
# reading the same trace with cat.
#   bench/bench_times.sh [BUILD_DIR]   (default: build)
# Generates bench/out/trace_1m.dat (shared with bench_grid.sh) and a trace of a
# tenth of its size when missing, and runs `lumetra-cli times` on a project whose
# LUMTR96.DAT is each of them, warm page cache: wall time, ratio to cat, and peak
# resident memory, which must not grow with the trace. Goal: under 2x cat. Times
# are the best of five runs of each.
set -euo pipefail
. "$(dirname "$0")/lib.sh" "$@"
out="$root/bench/out"

need_built "lumetra-cli and lumetra-bench-gen" "$bin/lumetra-cli" "$bin/lumetra-bench-gen"
mkdir -p "$out"
[ -f "$out/trace_1m.dat" ] || "$bin/lumetra-bench-gen" trace "$out/trace_1m.dat" 1000000
[ -f "$out/trace_100k.dat" ] || "$bin/lumetra-bench-gen" trace "$out/trace_100k.dat" 100000

home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
cli_env=(LUMETRA_HOME="$home" XDG_CONFIG_HOME="$home")

# best SECONDS-VAR COMMAND...: the shortest wall time of five runs (the machine's
# other work only ever adds time), measured by the shell itself for both programs.
best() {
  local var="$1" t min=""
  shift
  for _ in 1 2 3 4 5; do
    t=$( { TIMEFORMAT=%3R; time "$@" >/dev/null 2>"$home/err.txt"; } 2>&1 ) || {
      echo "$* failed:" >&2
      cat "$home/err.txt" >&2
      exit 1
    }
    if [ -z "$min" ] || awk -v a="$t" -v b="$min" 'BEGIN { exit !(a < b) }'; then min=$t; fi
  done
  printf -v "$var" '%s' "$min"
}

for trace in trace_100k trace_1m; do
  file="$out/$trace.dat"
  project="$home/$trace"
  mkdir -p "$project"
  printf 'MAIN.BAS\r\n' >"$project/BENCH.MAK"
  ln -sf "$file" "$project/LUMTR96.DAT"
  echo "$trace: $(stat -c %s "$file") bytes"
  cat "$file" >/dev/null  # warm the page cache

  best cat_time cat "$file"
  printf "  %-30s %8s s\n" "cat" "$cat_time"
  for by in time name; do
    best run_time env "${cli_env[@]}" "$bin/lumetra-cli" times "$project/BENCH.MAK" --by "$by"
    env "${cli_env[@]}" /usr/bin/time -v -o "$home/time.txt" \
      "$bin/lumetra-cli" times "$project/BENCH.MAK" --by "$by" >"$home/out.txt"
    run_rss=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$home/time.txt")
    printf "  %-30s %8s s   ratio to cat %5.2f   peak RSS %6d kB   %d procedures\n" \
      "lumetra-cli times --by $by" "$run_time" \
      "$(awk -v t="$run_time" -v c="$cat_time" 'BEGIN { print t / c }')" "$run_rss" \
      "$(($(wc -l <"$home/out.txt") - 1))"
  done
done
