#!/usr/bin/env bash
# lumetra-cli's command table and what is made from it: the README's command list
# and the man page agree with the table, every command's --help gives each option
# with its values, and the bash completion completes commands, options, option
# values and project files.
#   cli_grammar.sh LUMETRA_CLI SOURCE_DIR MAN_PAGE BASH_COMPLETION
set -uo pipefail
cli="$1" src="$2" man="$3" completion="$(realpath "$4")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# --- the README's command list is the table's --------------------------------------
sed -n '/^<!-- commands -->$/,/^<!-- \/commands -->$/p' "$src/README.md" | sed '1d;$d' >"$work/readme"
"$cli" --dump-grammar readme >"$work/table" || fail "--dump-grammar readme"
diff -u "$work/table" "$work/readme" >"$work/diff" ||
  fail "README.md's command list differs from the command table (scripts/update-readme-commands.sh writes it):"$'\n'"$(cat "$work/diff")"
echo "README command list: ok"

# --- the man page and --help name every command and option -------------------------
"$cli" --dump-grammar commands >"$work/commands" || fail "--dump-grammar commands"
for name in print-source format xref report trace; do
  grep -q "^$name\b" "$work/commands" || fail "the table has no command $name"
done
groff -man -Tascii -P-cbou "$man" 2>/dev/null | tr -s ' \n' '  ' >"$work/man.txt"
grep -qF "Visual Basic 3 to 6" "$work/man.txt" || fail "the man page does not say Visual Basic 3 to 6"
while read -r name options; do
  grep -qE "(^| )$name " "$work/man.txt" || fail "the man page lacks the command $name"
  "$cli" "$name" --help >"$work/help" || fail "$name --help"
  for option in $options; do
    grep -qF -- "$option" "$work/man.txt" || fail "the man page lacks $name $option"
    grep -qE -- "^  $option( |$)" "$work/help" || fail "$name --help does not explain $option"
  done
done <"$work/commands"
for option in --ide --yes --no --help --version; do
  grep -qF -- "$option" "$work/man.txt" || fail "the man page lacks $option"
done
# The values an option takes and its default are in its help.
"$cli" profile --help >"$work/help"
grep -qE -- "--sort S .*self, total, calls, avg or name; default self" <(tr -s ' \n' '  ' <"$work/help") ||
  fail "profile --help does not give --sort's values:"$'\n'"$(cat "$work/help")"
"$cli" dups --help >"$work/help"
grep -qF -- "--rename-unmarked EXT" "$work/help" || fail "dups --help lacks --rename-unmarked"
echo "man page and --help: ok"

# --- bash completion ---------------------------------------------------------------
files="$work/files"
mkdir -p "$files/sub"
touch "$files/A.MAK" "$files/b.vbp" "$files/notes.txt" "$files/RUN.DAT"
# completes WORD...: the completions of the last word, sorted, on one line.
completes() {
  (cd "$files" && bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
                           _lumetra_cli; printf "%s\n" "${COMPREPLY[@]}"' _ "$completion" lumetra-cli "$@") |
    sort | tr '\n' ' ' | sed 's/ $//'
}
while IFS='|' read -r words expected; do
  eval "set -- $words"
  got="$(completes "$@")"
  [ "$got" = "$expected" ] || fail "completing [$words]: '$got', not '$expected'"
done <<'CASES'
pro|profile
--yes sc|scan
help tr|trace
profile --s|--sort
profile --sort ''|avg calls name self total
trace ''|add remove
trace add ''|A.MAK b.vbp sub
profile --sort self ''|A.MAK b.vbp sub
profile A.MAK --format ''|csv json text
compare ''|RUN.DAT sub
dups --move-marked ''|sub
print-source A.MAK --to n|notes.txt
format A.MAK ''|A.MAK RUN.DAT b.vbp notes.txt sub
CASES
bash -c 'source "$1"; complete -p lumetra-cli' _ "$completion" >/dev/null ||
  fail "the completion does not register itself for lumetra-cli"
echo "bash completion: ok"
exit 0
