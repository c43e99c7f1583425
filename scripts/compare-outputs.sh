#!/usr/bin/env bash
# Runs the same lumetra-cli commands with two builds and compares what they do.
#   scripts/compare-outputs.sh OLD_CLI NEW_CLI [PROJECT...]
# PROJECT is a project file (.MAK/.VBP) or a directory holding one or more. Without
# one: every project under tests/fixtures, the demo, the generated bench projects
# under bench/out/projects (real, big, real-vb6, big-vb6) when they are there, and a
# project holding a generated trace of 100,000 records for the trace readers (the
# bench's bench/out/trace_100k.dat, else one made with lumetra-bench-gen beside
# NEW_CLI; none when neither is there).
#
# Each command group (scan; trace add, remove; lines add, remove; errors add,
# remove; module update; xref text and csv into files; print-source into files;
# search; format --check, format; backup, restore; times; profile; export chrome,
# speedscope, folded; show) runs with each binary on a fresh copy of the project's
# directory, at the same path for both, with a program directory of its own
# (LUMETRA_HOME, holding that binary's LUMTR96.BAS and LUMTR32.BAS, and the new
# build's LUMTR96.HLP) and TZ=UTC. After every step the exit status, standard
# output, standard error and every file of the copy, the output directory and the
# program directory (content and mode; a program file the command left as it was
# placed counts as "as placed") are recorded; the two records must match byte for
# byte. The trace-only project runs only the trace readers.
#
# What is normalised, in standard output and error and in every file before it is
# hashed, because it differs between any two runs of one binary: the binaries' own
# paths (<CLI>); the report headers' clock time ("9:05 PM" and the blanks after it,
# which centre the title: "<TIME> ") and date line ("January 3, 2027" alone on a
# line: "<DATE>"); the trace module's and LUMTR96.INI's sync code, the time of the
# trace add ("1/3/2027 9:05:12 PM": "<DATETIME>"); the error labels' random numbers
# (LMT_ErrorLabel12345678 becomes LMT_ErrorLabel<N>, N counting the distinct
# numbers of one file in order, so which GoTo names which label still counts).
# Nothing else; temporary directory names need nothing, as both sides run at the
# same path. File times are not compared.
#
# Prints one line per command group and project, SAME or DIFFERENT with the first
# difference (the step and stdout, stderr, exit status or the file). Exit status 0
# when everything is the same, 1 on any difference, 2 for a usage error.
# COMPARE_KEEP=1 keeps the work directory (each side's records, standard output and
# error of every step, and the last state of each group that differs); without
# it, the work directory is kept only when something differs.
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: $0 OLD_CLI NEW_CLI [PROJECT...]" >&2
  exit 2
fi
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
old_cli="$(realpath "$1")"
new_cli="$(realpath "$2")"
shift 2
for cli in "$old_cli" "$new_cli"; do
  [ -x "$cli" ] || { echo "$0: $cli is not an executable" >&2; exit 2; }
done

work="$(mktemp -d "${TMPDIR:-/tmp}/lumetra-compare.XXXXXX")"
run="$work/run"
differences=0
finish() {
  if [ "$differences" -gt 0 ] || [ "${COMPARE_KEEP:-}" = 1 ]; then
    echo "details kept in $work" >&2
  else
    rm -rf "$work"
  fi
}
trap finish EXIT

# program_files CLI: the directory whose LUMTR96.BAS the binary uses, as the program
# finds it (beside the executable, else ../share/lumetra).
program_files() {
  local dir
  dir="$(dirname "$1")"
  if [ -f "$dir/LUMTR96.BAS" ]; then echo "$dir"; else echo "$dir/../share/lumetra"; fi
}

# The projects: "LABEL<TAB>PROJECT_FILE<TAB>KIND", KIND all or trace.
projects=()
add_project() { projects+=("$1"$'\t'"$2"$'\t'"$3"); }
# label_of FILE: the file's path below the repository, else its absolute path.
label_of() {
  local file
  file="$(realpath "$1")"
  case "$file" in
    "$root"/*) echo "${file#"$root"/}" ;;
    *) echo "$file" ;;
  esac
}
add_given() {
  local file
  if [ -d "$1" ]; then
    while IFS= read -r file; do add_project "$(label_of "$file")" "$file" all; done < <(
      find "$1" -maxdepth 1 -type f \( -iname '*.mak' -o -iname '*.vbp' \) | LC_ALL=C sort)
  elif [ -f "$1" ]; then
    add_project "$(label_of "$1")" "$(realpath "$1")" all
  else
    echo "$0: no project $1" >&2
    exit 2
  fi
}
if [ $# -gt 0 ]; then
  for p in "$@"; do add_given "$p"; done
else
  while IFS= read -r file; do add_project "$(label_of "$file")" "$file" all; done < <(
    find "$root/tests/fixtures" -name golden -prune -o -type f \
      \( -iname '*.mak' -o -iname '*.vbp' \) -print | LC_ALL=C sort)
  add_project examples/demo/DEMO.MAK "$root/examples/demo/DEMO.MAK" all
  for kind in real big real-vb6 big-vb6; do
    dir="$root/bench/out/projects/$kind"
    [ -f "$dir/.complete" ] || continue
    for name in BENCH.MAK BENCH.VBP; do
      [ -f "$dir/$name" ] && add_project "bench/out/projects/$kind/$name" "$dir/$name" all
    done
  done
  trace="$root/bench/out/trace_100k.dat"
  gen="$(dirname "$new_cli")/lumetra-bench-gen"
  if [ ! -f "$trace" ] && [ -x "$gen" ]; then
    trace="$work/trace_100k.dat"
    "$gen" trace "$trace" 100000 >/dev/null
  fi
  if [ -f "$trace" ]; then
    mkdir -p "$work/trace/trace100k"
    printf 'Form=MAIN.FRM\r\n' >"$work/trace/trace100k/BENCH.MAK"
    cp "$trace" "$work/trace/trace100k/LUMTR96.DAT"
    add_project "trace 100k records" "$work/trace/trace100k/BENCH.MAK" trace
  fi
fi

# The normaliser, in one perl program: "normalise.pl" filters standard input to
# standard output; "normalise.pl --manifest LABEL DIR AREA..." prints, for every
# file under each DIR/AREA in name order, "file LABEL: AREA/PATH MODE SHA256" of
# its normalised content ("link TARGET" for a symbolic link), or "as placed" for a
# file of the program directory that is as the file $PLACED lists it.
cat >"$work/normalise.pl" <<'PERL'
use strict;
use warnings;
use Digest::SHA;
use File::Find;
my @months = qw(January February March April May June July August September October
  November December);
my $months = join "|", @months;
my ($old, $new) = ($ENV{OLD_CLI}, $ENV{NEW_CLI});
my %placed;
if ($ENV{PLACED} && open my $list, "<", $ENV{PLACED}) {
  while (<$list>) { chomp; $placed{$_} = 1; }
}
sub normalise_text {
  my ($text) = @_;
  my (%label, $labels);
  $labels = 0;
  $text =~ s/\Q$old\E|\Q$new\E/<CLI>/g;
  $text =~ s#\b\d{1,2}/\d{1,2}/\d{4} \d{1,2}:\d{2}:\d{2} [AP]M\b#<DATETIME>#g;
  $text =~ s/(?:1[0-2]|[1-9]):[0-5]\d [AP]M */<TIME> /g;
  $text =~ s/^ *(?:$months) \d{1,2}, \d{4} *(\r?)$/<DATE>$1/mg;
  $text =~ s/LMT_ErrorLabel(\d+)/"LMT_ErrorLabel<" . ($label{$1} \/\/= ++$labels) . ">"/ge;
  return $text;
}
sub slurp {
  my ($fh) = @_;
  binmode $fh;
  local $/;
  my $text = <$fh>;
  return defined $text ? $text : "";
}
if (@ARGV && $ARGV[0] eq "--manifest") {
  my (undef, $label, $dir, @areas) = @ARGV;
  for my $area (@areas) {
    next unless -d "$dir/$area";
    my @files;
    find({ wanted => sub { push @files, $File::Find::name if -l $_ || -f _ }, no_chdir => 1 },
         "$dir/$area");
    for my $file (sort @files) {
      (my $name = $file) =~ s#^\Q$dir\E/##;
      if (-l $file) {
        print "file $label: $name link ", readlink($file), "\n";
        next;
      }
      open my $fh, "<", $file or die "$file: $!";
      my $digest = Digest::SHA::sha256_hex(normalise_text(slurp($fh)));
      my $entry = sprintf "%s %o %s", $name, (stat $file)[2] & 07777, $digest;
      if ($area eq "home" && $placed{$entry}) {
        print "file $label: $name as placed\n";
      } else {
        print "file $label: $entry\n";
      }
    }
  }
} else {
  binmode STDOUT;
  print normalise_text(slurp(\*STDIN));
}
PERL
normalise() { OLD_CLI="$old_cli" NEW_CLI="$new_cli" perl "$work/normalise.pl"; }
# manifest LABEL: every file under the run directory (the project copy first, then
# the output and program directories), with its mode and the hash of its content.
# The program files each side was given are its input: as long as a command leaves
# them as they were placed they are listed as such, so a master module changed on
# purpose shows where a command writes it, not in every step.
placed=""
manifest() {
  OLD_CLI="$old_cli" NEW_CLI="$new_cli" PLACED="$placed" perl "$work/normalise.pl" \
    --manifest "$1" "$run" project out home
}

# The command groups: each step is "LABEL|ARGUMENT..." with @P the project file and
# @O the output directory.
group_steps() {
  case "$1" in
    scan) echo "scan|scan @P" ;;
    trace) echo "trace add|--yes trace add @P"; echo "trace remove|--yes trace remove @P" ;;
    lines) echo "lines add|--yes lines add @P"; echo "lines remove|--yes lines remove @P" ;;
    errors) echo "errors add|--yes errors add @P"; echo "errors remove|--yes errors remove @P" ;;
    module) echo "module update|--yes module update @P" ;;
    xref)
      echo "xref text|xref @P --to @O/xref.txt"
      echo "xref csv|xref @P --format csv --to @O/xref.csv"
      echo "xref unreferenced|xref @P --unreferenced --to @O/unref.txt"
      ;;
    print-source)
      echo "print-source|print-source @P --to @O/source.txt"
      echo "print-source numbered|print-source @P --to @O/numbered.txt --line-numbers --break procedure"
      ;;
    search) echo "search|search @P a"; echo "search whole word|search @P Form_Load --whole-word" ;;
    format) echo "format --check|format @P --check"; echo "format|format @P" ;;
    backup)
      echo "backup|--yes backup @P @O/backup --project --directory"
      echo "restore|--yes restore @P @O/backup --project --directory"
      ;;
    times) echo "times|times @P"; echo "times csv|times @P --by name --format csv" ;;
    profile) echo "profile|profile @P"; echo "profile json|profile @P --format json --sort total" ;;
    export)
      echo "export chrome|export @P --format chrome --to @O/trace.json"
      echo "export speedscope|export @P --format speedscope --to @O/speedscope.json"
      echo "export folded|export @P --format folded"
      ;;
    show) echo "show|show @P"; echo "show 5 100|show @P 5 100" ;;
  esac
}
all_groups=(scan trace lines errors module xref print-source search format backup times profile export show)
trace_groups=(search times profile export show)

# run_group SIDE CLI PROJECT_FILE GROUP RESULT_DIR: a fresh copy, the group's steps,
# the record of each step in RESULT_DIR/record.
run_group() {
  local side="$1" cli="$2" project_file="$3" group="$4" result="$5"
  rm -rf "$run"
  mkdir -p "$run/project" "$run/out" "$run/home/config" "$result"
  local source_dir name
  source_dir="$(dirname "$project_file")"
  name="$(basename "$source_dir")"
  cp -r "$source_dir" "$run/project/$name"
  rm -f "$run/project/$name/.complete"
  local files
  files="$(program_files "$cli")"
  for f in LUMTR96.BAS LUMTR32.BAS; do
    [ -f "$files/$f" ] && cp "$files/$f" "$run/home/"
  done
  # The help file is input, not output: both sides read the new build's, so a help
  # text changed on purpose is not taken for a changed output.
  local help
  help="$(program_files "$new_cli")/LUMTR96.HLP"
  [ -f "$help" ] && cp "$help" "$run/home/"
  placed=""
  manifest placed | sed 's/^file placed: //' >"$work/placed"
  placed="$work/placed"
  local project="$run/project/$name/$(basename "$project_file")"
  local n=0 line label argv rc
  while IFS= read -r line; do
    n=$((n + 1))
    label="${line%%|*}"
    read -r -a argv <<<"${line#*|}"
    argv=("${argv[@]//@P/$project}")
    argv=("${argv[@]//@O/$run/out}")
    rc=0
    (cd "$run" && env -u DISPLAY -u WAYLAND_DISPLAY -u LUMETRA_PRINTER TZ=UTC \
      LUMETRA_HOME="$run/home" XDG_CONFIG_HOME="$run/home/config" HOME="$run/home" \
      "$cli" "${argv[@]}" </dev/null >"$result/stdout.$n.raw" 2>"$result/stderr.$n.raw") || rc=$?
    normalise <"$result/stdout.$n.raw" >"$result/stdout.$n"
    normalise <"$result/stderr.$n.raw" >"$result/stderr.$n"
    rm -f "$result/stdout.$n.raw" "$result/stderr.$n.raw"
    {
      echo "step $n $label"
      echo "exit $label $rc"
      echo "stdout $label $(sha256sum <"$result/stdout.$n" | cut -c1-64)"
      echo "stderr $label $(sha256sum <"$result/stderr.$n" | cut -c1-64)"
      manifest "$label"
    } >>"$result/record"
  done < <(group_steps "$group")
  : "$side"
}

# first_difference A B: the first line where the two records differ, as
# "STEP: stdout|stderr|exit status|FILE" (a file on one side only is named too).
first_difference() {
  local line
  line=$(cmp "$1" "$2" 2>/dev/null | awk '{ print $NF }') || true
  [ -n "$line" ] || line=$(($(wc -l <"$1") + 1))
  local a b
  a=$(sed -n "${line}p" "$1")
  b=$(sed -n "${line}p" "$2")
  [ -n "$a" ] || a="$b"
  case "$a" in
    exit*) echo "${a#exit }" | sed -E 's/ [0-9]+$/: exit status/' ;;
    stdout*) echo "${a#stdout }" | sed -E 's/ [0-9a-f]{64}$/: stdout/' ;;
    stderr*) echo "${a#stderr }" | sed -E 's/ [0-9a-f]{64}$/: stderr/' ;;
    file*)
      # The path of whichever side lists the smaller name at this line.
      local pa pb
      pa=$(echo "${a#file }" | awk '{ NF -= 2; print }')
      pb=$(echo "${b#file }" | awk '{ NF -= 2; print }')
      if [ -n "$pb" ] && [[ "$pb" < "$pa" ]]; then pa="$pb"; fi
      echo "$pa"
      ;;
    *) echo "${a:-end of record}" ;;
  esac
}

for entry in "${projects[@]}"; do
  IFS=$'\t' read -r label project_file kind <<<"$entry"
  id=$(printf %s "$label" | tr -c 'A-Za-z0-9._-' '_')
  if [ "$kind" = trace ]; then groups=("${trace_groups[@]}"); else groups=("${all_groups[@]}"); fi
  for group in "${groups[@]}"; do
    for side in old new; do
      cli=$old_cli
      [ "$side" = new ] && cli=$new_cli
      run_group "$side" "$cli" "$project_file" "$group" "$work/$side/$id/$group"
      # The last state stays for inspection until the group is known to be the same.
      rm -rf "$work/$side/$id/$group/state"
      mv "$run" "$work/$side/$id/$group/state"
    done
    old_record="$work/old/$id/$group/record"
    new_record="$work/new/$id/$group/record"
    if cmp -s "$old_record" "$new_record"; then
      printf 'SAME       %-13s %s\n' "$group" "$label"
      [ "${COMPARE_KEEP:-}" = 1 ] || rm -rf "$work/old/$id/$group/state" "$work/new/$id/$group/state"
    else
      differences=$((differences + 1))
      printf 'DIFFERENT  %-13s %s  (%s)\n' "$group" "$label" \
        "$(first_difference "$old_record" "$new_record")"
    fi
  done
done
rm -f "$work/trace_100k.dat"
rm -rf "$work/trace"
if [ "$differences" -gt 0 ]; then
  echo "$differences of the command groups differ" >&2
  exit 1
fi
echo "all the same"
