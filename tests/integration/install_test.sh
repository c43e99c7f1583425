#!/bin/sh
# install_test.sh BUILD_DIR: "cmake --install" into a scratch prefix puts the
# programs, the program directory files, both man pages, the desktop entry and its
# icon in their places; the desktop entry passes desktop-file-validate.
set -u
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1 || { cat "$prefix.log" >&2; rm -f "$prefix.log"; fail "cmake --install"; }
rm -f "$prefix.log"
for f in bin/lumetra bin/lumetra-cli share/lumetra/LUMTR96.BAS share/lumetra/LUMTR96.HLP \
         share/man/man1/lumetra.1 share/man/man1/lumetra-cli.1 \
         share/applications/lumetra.desktop share/icons/hicolor/scalable/apps/lumetra.svg \
         share/bash-completion/completions/lumetra-cli share/zsh/site-functions/_lumetra-cli \
         share/fish/vendor_completions.d/lumetra-cli.fish; do
  [ -s "$prefix/$f" ] || fail "$f was not installed"
done
echo "installed: programs, program files, man pages, completions, desktop entry, icon"
bash -n "$prefix/share/bash-completion/completions/lumetra-cli" || fail "the bash completion does not parse"
for shell in zsh fish; do
  if command -v $shell >/dev/null; then
    file=$(ls "$prefix"/share/$shell/*/*lumetra-cli*)
    $shell -n "$file" || fail "the $shell completion does not parse"
  fi
done

command -v desktop-file-validate >/dev/null || fail "desktop-file-validate is not installed (desktop-file-utils)"
desktop-file-validate "$prefix/share/applications/lumetra.desktop" || fail "desktop-file-validate"
grep -q '^Icon=lumetra$' "$prefix/share/applications/lumetra.desktop" || fail "the entry names another icon"
grep -q '^Exec=lumetra ' "$prefix/share/applications/lumetra.desktop" || fail "the entry starts another program"
echo "desktop entry valid"

# The man pages format without warnings.
if command -v groff >/dev/null; then
  for page in lumetra.1 lumetra-cli.1; do
    out=$(groff -man -Tutf8 -ww -z "$prefix/share/man/man1/$page" 2>&1)
    [ -z "$out" ] || fail "$page: $out"
  done
  echo "man pages format cleanly"
fi

# The installed program finds its program directory in ../share/lumetra.
home=$(mktemp -d)
trap 'rm -rf "$prefix" "$home"' EXIT
HOME="$home" XDG_CONFIG_HOME="$home/config" LUMETRA_HOME= "$prefix/bin/lumetra-cli" --version >/dev/null ||
  fail "the installed lumetra-cli does not run"
# It prints a PDF through the module installed beside it (loaded only for --pdf).
printf 'MAIN.BAS\r\n' >"$home/ONE.MAK"
printf 'Sub Main ()\r\nEnd Sub\r\n' >"$home/MAIN.BAS"
HOME="$home" XDG_CONFIG_HOME="$home/config" LUMETRA_HOME= QT_QPA_PLATFORM=offscreen \
  "$prefix/bin/lumetra-cli" print-source "$home/ONE.MAK" --to "$home/listing.pdf" --pdf >/dev/null ||
  fail "the installed lumetra-cli does not print a PDF"
pdftotext "$home/listing.pdf" - | grep -q "Sub Main" || fail "the installed lumetra-cli's PDF lacks the source"
exit 0
