#!/bin/sh
# Runs an installed program's screens and command line: the title and the
# menu drawn in a pseudo-terminal of 80x25 (script(1), from the essential
# bsdutils), left with Esc, status 0; `--words 228` answering CAT. Then the
# same program with its terminal port taken away: the screens end with status
# 2 and say which library is missing, and the command line still answers.
# Usage: check_screens.sh PROGRAM PORT
set -u
program=$1 port=$2
fail() { echo "$*"; exit 1; }
[ -x "$program" ] || fail "no executable $program"
[ -f "$port" ] || fail "no terminal port $port"
[ ! -x "$port" ] || fail "$port is executable; a shared library is not"
scratch=$(mktemp -d) || fail "mktemp failed"
trap 'rm -rf "$scratch"' EXIT

# The keys come slowly enough for the screens they are meant for: x leaves
# the title, Esc the menu (and the program).
screens() {
  { sleep 1; printf x; sleep 1; printf '\033'; sleep 2; } |
    TERM=xterm-256color LC_ALL=C.UTF-8 \
    script -qefc "stty rows 25 cols 80; exec \"$program\"" /dev/null >"$scratch/screens" 2>&1
}

screens
status=$?
[ "$status" -eq 0 ] || fail "the screens ended with status $status: $(head -c 600 "$scratch/screens")"
grep -q "TELEPHONE NUMBER/MNEMONIC CONVERSION UTILITY" "$scratch/screens" ||
  fail "the screens did not show the title"
grep -q "OPTIONS" "$scratch/screens" || fail "the screens did not show the menu after x"

words() { KEYLEXICONS_CACHE=0 "$program" --words 228; }
words | grep -qx CAT || fail "--words 228 did not answer CAT"

mv "$port" "$port.away" || fail "cannot move $port away"
screens
status=$?
mv "$port.away" "$port" || fail "cannot put $port back"
[ "$status" -eq 2 ] || fail "without its port the screens ended with status $status, not 2"
grep -q "cannot load the terminal display: no keylexicons-terminal.so" "$scratch/screens" ||
  fail "without its port the screens did not say so: $(head -c 600 "$scratch/screens")"
words | grep -qx CAT || fail "without the port --words 228 did not answer CAT"
echo "$program: screens and command line run; without $port the screens end with status 2"
