#!/bin/sh
# Installs the build into a fresh prefix and checks the layout: the program in
# bin/, runnable, and the gzipped manual page in share/man/man1/ holding the
# page from docs/.
# Usage: check_install.sh CMAKE BUILD_DIR PREFIX MANUAL_SOURCE
set -u
cmake=$1 build=$2 prefix=$3 manual=$4
unset DESTDIR
rm -rf "$prefix"
"$cmake" --install "$build" --prefix "$prefix" >/dev/null || { echo "cmake --install failed"; exit 1; }
program=$prefix/bin/keylexicons
[ -x "$program" ] || { echo "no executable $program"; exit 1; }
page=$prefix/share/man/man1/keylexicons.1.gz
[ -f "$page" ] || { echo "no manual page $page"; exit 1; }
gzip -dc "$page" | cmp -s - "$manual" || { echo "$page does not hold $manual"; exit 1; }
out=$prefix/title.out
"$program" </dev/null >"$out"
status=$?
[ "$status" -eq 0 ] || { echo "installed program ended with status $status"; exit 1; }
grep -q "TELEPHONE NUMBER/MNEMONIC CONVERSION UTILITY" "$out" || {
  echo "installed program did not write the title"; cat "$out"; exit 1; }
echo "installed to $prefix"
