#!/bin/sh
# Loads the bash completion into a bash without bash-completion and checks
# what it offers for a few command lines.
# Usage: check_completion.sh COMPLETION_FILE
set -u
exec bash -c '
. "$1" || { echo "cannot load $1"; exit 1; }
offer() {  # offer EXPECTED WORD... : the completions of the last WORD
  local expected=$1; shift
  COMP_WORDS=(keylexicons "$@"); COMP_CWORD=$#
  _keylexicons
  local got="${COMPREPLY[*]}"
  [ "$got" = "$expected" ] || { echo "for \"$*\": expected \"$expected\", got \"$got\""; exit 1; }
}
offer "--keypad=" --k
offer "--words" --wo
offer "classic e161" --keypad ""
offer "e161" --keypad = e
offer "10 20 35 40 50 55 60 70 80 95" -w -l ""
offer "" 1-800-
# After an abbreviation of an option with a value, its values.
offer "classic e161" --key ""
offer "10 20 35 40 50 55 60 70 80 95" -w --l = ""
offer "classic" --k = c
offer "" --m ""
# After --, operands only: no option, no value.
offer "" -w -- --w
offer "" -w -- --keypad ""
echo "completion offers the options and their values"
' check_completion "$1"
