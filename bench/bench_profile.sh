#!/usr/bin/env bash
# The profile and the three exports over a trace of a million 600-byte records
# (600 MB) against `cat` of the same trace.
#   bench/bench_profile.sh [BUILD_DIR]   (default: build)
# Generates bench/out/trace_1m.dat (and a tenth of it, bench/out/trace_100k.dat)
# when missing. Prints per run the wall time, its ratio to cat (goals: profile
# under 3x, each export under 5x), the peak resident memory and the output's size;
# the same runs on the tenth (where starting the program weighs more than the
# reading, so no goals) show that memory does not grow with the trace (the folded
# export keeps one entry per distinct stack, which is its output).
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

# ratio TIME BASE
ratio() { awk -v t="$1" -v c="$2" 'BEGIN { printf "%.2f", t / c }'; }
verdict() { awk -v r="$1" -v g="$2" 'BEGIN { print (r < g ? "goal met" : "GOAL MISSED") }'; }

for size in 1m 100k; do
  trace="$out/trace_$size.dat"
  # A project whose trace file is the generated one (a link: nothing copied).
  project="$home/$size"
  mkdir -p "$project"
  printf 'Form=MAIN.FRM\r\n' >"$project/BENCH.MAK"
  ln -sf "$trace" "$project/LUMTR96.DAT"

  cat "$trace" >/dev/null  # the page cache warm, as after the traced program wrote it
  a=$(now)
  cat "$trace" >/dev/null
  b=$(now)
  cat_time=$(elapsed "$a" "$b")
  echo "trace $size: $(stat -c %s "$trace") bytes"
  printf "  %-18s %8s s\n" "cat" "$cat_time"

  # run NAME GOAL OUTPUT ARGS...: lumetra-cli ARGS on the project, output to OUTPUT.
  run() {
    local name="$1" goal="$2" output="$3"
    shift 3
    local a b
    a=$(now)
    env "${cli_env[@]}" /usr/bin/time -v -o "$home/time.txt" "$bin/lumetra-cli" "$@" \
      >"$home/stdout.txt" 2>"$home/err.txt" || {
      echo "$name failed:" >&2
      cat "$home/err.txt" >&2
      exit 1
    }
    b=$(now)
    local t r rss bytes
    t=$(elapsed "$a" "$b")
    r=$(ratio "$t" "$cat_time")
    rss=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$home/time.txt")
    bytes=$(stat -c %s "$output")
    local judged=""
    [ "$size" = 1m ] && judged=" ($(verdict "$r" "$goal") under ${goal}x)"
    printf "  %-18s %8s s   ratio to cat %6s%-25s   peak RSS %7d kB   output %10d bytes\n" \
      "$name" "$t" "$r" "$judged" "$rss" "$bytes"
  }
  run "profile" 3 "$home/stdout.txt" profile "$project/BENCH.MAK"
  for format in chrome speedscope folded; do
    run "export $format" 5 "$home/export.$format" export "$project/BENCH.MAK" --format "$format" \
      --to "$home/export.$format"
    rm -f "$home/export.$format"
  done
done
