#!/bin/sh
# Runs an installed program's screens and command line: the title and the
# menu drawn in a pseudo-terminal of 80x25 (script(1), from the essential
# bsdutils), left with Esc, status 0; `--words 228` answering CAT. Then the
# same program with its terminal port taken away, and with another library in
# its place: the screens end with status 2 and say why, and the command line
# still answers.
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

# Without its port, and with another library in its place: status 2 and the
# reason, and the command line still answers.
mv "$port" "$port.away" || fail "cannot move $port away"
for case in missing foreign; do
  expected="no keylexicons-terminal.so in"
  if [ $case = foreign ]; then
    cp "$(ldd "$port.away" | sed -n 's/.*libtinfo[^ ]* => \([^ ]*\).*/\1/p')" "$port" ||
      { mv "$port.away" "$port"; fail "cannot put another library in place of $port"; }
    expected="is not the terminal port"
  fi
  screens
  status=$?
  rm -f "$port"
  if [ "$status" -ne 2 ] || ! grep -q "cannot load the terminal display: .*$expected" "$scratch/screens"; then
    mv "$port.away" "$port"
    fail "$case port: the screens ended with status $status: $(head -c 600 "$scratch/screens")"
  fi
  words | grep -qx CAT || { mv "$port.away" "$port"; fail "$case port: --words 228 did not answer CAT"; }
done
mv "$port.away" "$port" || fail "cannot put $port back"
echo "$program: screens and command line run; without $port the screens end with status 2"
