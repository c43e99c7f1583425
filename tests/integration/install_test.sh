#!/bin/sh
# install_test.sh BUILD_DIR: "cmake --install" into a scratch prefix puts the
# programs, the program directory files, both man pages, the desktop entry and its
# icon in their places; the desktop entry passes desktop-file-validate and the
# installed file types name Visual Basic projects and sources.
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
grep -q '^MimeType=text/x-vb-project;$' "$prefix/share/applications/lumetra.desktop" || fail "the entry opens no project files"
grep -q '^Comment=.*Visual Basic 3 to 6' "$prefix/share/applications/lumetra.desktop" || fail "the entry does not say Visual Basic 3 to 6"
echo "desktop entry valid"

# The installed file types, made known in a data directory of the test's own: the
# file manager's answer (gio, as on a GNOME desktop) for each kind of file.
command -v xdg-mime >/dev/null || fail "xdg-mime is not installed (xdg-utils)"
XDG_DATA_HOME="$prefix/share" update-mime-database "$prefix/share/mime" || fail "update-mime-database"
files="$prefix/files"
mkdir -p "$files"
printf 'Type=Exe\r\nForm=Form1.frm\r\n' >"$files/Project1.vbp"
printf 'GLOBAL.BAS\r\nFORM1.FRM\r\n' >"$files/ORDERS.MAK"
printf 'VERSION 2.00\r\n' >"$files/FORM1.FRM"
printf 'Attribute VB_Name = "Module1"\r\n' >"$files/Module1.bas"
printf 'VERSION 5.00\r\n' >"$files/UserControl1.ctl"
printf 'all:\n\ttrue\n' >"$files/build.mak"
printf '\\ProvidesClass{letter}\n' >"$files/letter.cls"
while read -r file type; do
  got=$(XDG_DATA_HOME="$prefix/share" XDG_DATA_DIRS=/usr/share XDG_CURRENT_DESKTOP=GNOME \
        xdg-mime query filetype "$files/$file" 2>/dev/null)
  [ "$got" = "$type" ] || fail "xdg-mime query filetype $file: '$got', not $type"
done <<'TYPES'
Project1.vbp text/x-vb-project
ORDERS.MAK text/x-vb-project
FORM1.FRM text/x-vb-form
Module1.bas text/x-vb-module
UserControl1.ctl text/x-vb-usercontrol
build.mak text/x-makefile
letter.cls text/x-tex
TYPES
echo "file types: ok"

# The man pages format without warnings.
if command -v groff >/dev/null; then
  for page in lumetra.1 lumetra-cli.1; do
    out=$(groff -man -Tutf8 -ww -z "$prefix/share/man/man1/$page" 2>&1)
    [ -z "$out" ] || fail "$page: $out"
    groff -man -Tascii -P-cbou "$prefix/share/man/man1/$page" 2>/dev/null | tr -s ' \n' '  ' |
      grep -qF "Visual Basic 3 to 6" || fail "$page does not say Visual Basic 3 to 6"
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
# It starts without Qt and X11: those come with the modules, and it reaches a
# display (here one that is not there) through the X11 module installed beside it.
if ldd "$prefix/bin/lumetra-cli" | grep -E 'libQt|libX11|libxcb'; then
  fail "the installed lumetra-cli links Qt or X11 itself"
fi
out=$(HOME="$home" XDG_CONFIG_HOME="$home/config" LUMETRA_HOME= DISPLAY=:4711 \
  "$prefix/bin/lumetra-cli" ide status 2>&1)
case $out in
  *"No X display"*) ;;
  *) fail "the installed lumetra-cli's ide status: $out" ;;
esac
exit 0
