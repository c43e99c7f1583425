#!/bin/sh
# update-readme-commands.sh [BUILD_DIR]: writes the README's command list anew from
# lumetra-cli's command table (between the <!-- commands --> markers).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-$root/build}/bin/lumetra-cli
"$cli" --dump-grammar readme >"$root/README.md.commands"
awk -v list="$root/README.md.commands" '
  /^<!-- commands -->$/ { print; while ((getline line < list) > 0) print line; skip = 1; next }
  /^<!-- \/commands -->$/ { skip = 0 }
  !skip { print }
' "$root/README.md" >"$root/README.md.new"
rm -f "$root/README.md.commands"
mv "$root/README.md.new" "$root/README.md"
