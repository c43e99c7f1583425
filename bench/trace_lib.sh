# What the trace benches share; sourced after lib.sh.
#   trace_project SIZE   makes $project, a project whose LUMTR96.DAT links to the
#                        generated trace of SIZE (100k or 1m records, or 200kp: 1m
#                        records of 200,000 procedures), and sets $trace
#   traced_project DIR   makes $traced, a project of its own whose sources link to
#                        DIR's and whose LUMTR96.DAT links to $trace
#   trace_pairs LABEL GOAL [OUTPUT]
#                        pairs of `cat $trace` and `lumetra-cli ${operation[@]}`,
#                        then the tool's ratio to its I/O floor: reading the trace
#                        and writing as many bytes as its output (OUTPUT, a file,
#                        or its standard output) holds
need_built "lumetra-cli and lumetra-bench-gen" "$bin/lumetra-cli" "$bin/lumetra-bench-gen"
mkdir -p "$root/bench/out"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
cli=(env LUMETRA_HOME="$home" XDG_CONFIG_HOME="$home" "$bin/lumetra-cli")

trace_project() {
  trace="$root/bench/out/trace_$1.dat"
  local gen=(1000000)
  [ "$1" = 100k ] && gen=(100000)
  [ "$1" = 200kp ] && gen=(1000000 200000)  # a million records naming 200,000 procedures
  [ -f "$trace" ] || "$bin/lumetra-bench-gen" trace "$trace" "${gen[@]}" >&2
  project="$home/$1"
  mkdir -p "$project"
  printf 'Form=MAIN.FRM\r\n' >"$project/BENCH.MAK"
  ln -sf "$trace" "$project/LUMTR96.DAT"
  cat "$trace" >/dev/null  # the page cache warm, as after the traced program wrote it
  echo "trace $1: $(stat -c %s "$trace") bytes"
}

traced_project() {
  traced="$home/traced"
  mkdir -p "$traced"
  cp "$1/BENCH.MAK" "$traced/"
  for f in $(source_files "$1"); do ln -s "$f" "$traced/"; done
  ln -s "$trace" "$traced/LUMTR96.DAT"
}

cat_trace() { measured cat "$trace"; }
trace_tool() { measure_out="$home/stdout.txt" measured "${cli[@]}" "${operation[@]}"; }
io_floor() {
  measured cat "$trace"
  dd if=/dev/zero of="$home/floor.out" bs=1M count="$output_bytes" iflag=count_bytes status=none
}

trace_pairs() {
  local label="$1" goal="$2" output="${3:-$home/stdout.txt}"
  pairs "$label" "$goal" no_prepare cat_trace trace_tool
  local tool_time=$pair_tool cat_median=$pair_base
  output_bytes=$(stat -c %s "$output")
  pairs "$label (I/O floor)" - no_prepare io_floor trace_tool
  printf "  %-28s cat median %.3f s; output %d bytes; floor median %.3f s\n" "" "$cat_median" \
    "$output_bytes" "$pair_base"
  : "$tool_time"
}
