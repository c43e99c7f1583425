#!/usr/bin/env bash
# Neovim's built-in language client (Debian's neovim) against lumetra-cli lsp on a
# copy of the demo project: nvim_lsp.lua checks the answers; the buffer formatted
# through the server must equal the file lumetra-cli format writes, and the server
# must leave the project's files as they were.
#   nvim_lsp.sh LUMETRA_CLI SOURCE_DIR
set -euo pipefail
cli="$1"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
command -v nvim >/dev/null || { echo "FAIL: nvim is not installed (scripts/install-deps.sh)" >&2; exit 1; }
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export XDG_STATE_HOME="$work/home/.local/state" XDG_CACHE_HOME="$work/home/.cache"
export LUMETRA_HOME="$work/home/lumetra"
mkdir -p "$LUMETRA_HOME"
cp "$(dirname "$cli")"/LUMTR96.BAS "$(dirname "$cli")"/LUMTR96.HLP "$LUMETRA_HOME/"
cp -r "$2/examples/demo" "$work/demo"
cp -r "$2/examples/demo" "$work/formatted"
before="$(cd "$work/demo" && md5sum * )"

LUMETRA_CLI="$cli" DEMO_DIR="$work/demo" FORMATTED="$work/INVUTIL.BAS" \
  timeout 120 nvim --headless -u NONE -i NONE -n -c "luafile $here/nvim_lsp.lua" </dev/null

"$cli" format "$work/formatted/DEMO.MAK" INVUTIL.BAS >/dev/null
cmp "$work/INVUTIL.BAS" "$work/formatted/INVUTIL.BAS" ||
  { echo "FAIL: the buffer formatted through the server differs from lumetra-cli format" >&2; exit 1; }
[ "$(cd "$work/demo" && md5sum * )" = "$before" ] ||
  { echo "FAIL: the project's files changed" >&2; exit 1; }
echo "nvim_lsp: ok"
