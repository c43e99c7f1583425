#!/usr/bin/env bash
# Checks the one-way layers on the sources (everything outside tests/ and bench/):
#  - the graph of top-level folders that include each other has no cycle;
#  - an engine (the project model, the engines, the environment link and the
#    platform layer below the windows) includes no Qt and no window header;
#  - an engine includes no other engine: each sees only the model and platform/;
#  - the language server (lsp/) sits above the engines: no Qt, and nothing below
#    it includes it.
# Prints every offending include as FILE:LINE: TEXT and exits 1; exits 0 when clean.
set -euo pipefail
cd "$(dirname "$0")/.."

engines="instrument reports sourcetools duplicates profile"
below_windows="platform model idelink lsp $engines"
windows="ui_common mainwin app"   # and every *_ui folder, and platform/gui

is_in() { local x=$1; shift; for y in "$@"; do [ "$x" = "$y" ] && return 0; done; return 1; }

is_window_path() {  # a header of the window layers
  case $1 in
    platform/gui/*|platform/printer/*|ui_common/*|mainwin/*|app/*|*_ui/*) return 0 ;;
  esac
  return 1
}

status=0
edges=$(mktemp)
trap 'rm -f "$edges"' EXIT

while IFS= read -r file; do
  top=${file%%/*}
  engine_file=0
  if is_in "$top" $below_windows && [[ $file != platform/gui/* && $file != platform/printer/* ]]; then engine_file=1; fi
  while IFS=: read -r line text; do
    if [[ $text =~ \#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]]; then
      target=${BASH_REMATCH[1]}
      [[ $target == */* ]] || continue
      ttop=${target%%/*}
      [ "$ttop" != "$top" ] && echo "$top $ttop" >> "$edges"
      if [ $engine_file = 1 ] && is_window_path "$target"; then
        echo "$file:$line: window header in an engine: $text"; status=1
      fi
      if is_in "$top" $engines && is_in "$ttop" $engines && [ "$ttop" != "$top" ]; then
        echo "$file:$line: one engine includes another: $text"; status=1
      fi
      if [ "$ttop" = lsp ] && is_in "$top" platform model idelink $engines; then
        echo "$file:$line: a layer below the language server includes it: $text"; status=1
      fi
      if [ "$top" = model ] && { is_in "$ttop" $engines || [ "$ttop" = idelink ]; }; then
        echo "$file:$line: the model includes a layer above it: $text"; status=1
      fi
    elif [[ $text =~ \#[[:space:]]*include[[:space:]]*\<(Q[A-Za-z]*|Qt[A-Za-z]*/[^\>]*)\> ]]; then
      if [ $engine_file = 1 ]; then
        echo "$file:$line: Qt in an engine: $text"; status=1
      fi
    fi
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include' "$file" || true)
done < <(git ls-files -co --exclude-standard -- '*.cpp' '*.h' | grep -v -E '^(tests|bench|build[^/]*)/')

# A cycle among the folders: tsort names the folders on it.
if ! sort -u "$edges" | tsort > /dev/null 2> "$edges.err"; then
  echo "the folders include each other in a cycle:"
  sed 's/^tsort: /  /' "$edges.err"
  for pair in $(sort -u "$edges" | tr ' ' '>'); do
    from=${pair%>*}; to=${pair#*>}
    if sort -u "$edges" | grep -qx "$to $from"; then
      grep -n "#include \"$to/" $(git ls-files -- "$from/*.cpp" "$from/*.h") | sed 's/^/  /' | head -3
    fi
  done
  status=1
fi
rm -f "$edges.err"
exit $status
