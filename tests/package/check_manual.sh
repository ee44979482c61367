#!/bin/sh
# Formats the manual page with every groff warning on and fails on any of them;
# checks that its .TH header names the project version; where man-db's lexgrog
# is installed, also checks that the NAME line parses for whatis and apropos.
# Usage: check_manual.sh PAGE VERSION
set -u
page=$1 version=$2
warnings=$(groff -man -ww -z "$page" 2>&1) || { echo "groff failed: $warnings"; exit 1; }
if [ -n "$warnings" ]; then
  echo "groff warnings for $page:"
  echo "$warnings"
  exit 1
fi
header=$(grep '^\.TH ' "$page")
case $header in
  *"\"keylexicons $version\""*) ;;
  *) echo "the .TH line does not name keylexicons $version: $header"; exit 1 ;;
esac
text=$(groff -man -Tutf8 -P-c "$page" 2>&1) || { echo "$text"; exit 1; }
case $text in
  *"KEYLEXICONS(1)"*) ;;
  *) echo "rendered page has no KEYLEXICONS(1) heading"; exit 1 ;;
esac
if command -v lexgrog >/dev/null 2>&1; then
  whatis=$(lexgrog "$page") || { echo "lexgrog cannot parse the NAME section: $whatis"; exit 1; }
  case $whatis in
    *"keylexicons - "*) ;;
    *) echo "unexpected whatis entry: $whatis"; exit 1 ;;
  esac
fi
echo "manual page formats cleanly"
