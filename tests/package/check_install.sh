#!/bin/sh
# Installs the build into a fresh prefix and checks the layout: the program in
# bin/, runnable, with its terminal port in the private library folder (its
# screens and command line run: check_screens.sh); the gzipped manual page in share/man/man1/ holding the built
# page; the bash completion; the licence and the README in share/doc/keylexicons/, and none of the
# files only the Debian package has. Then removes it all again from the
# install manifest, as `make uninstall` does, and checks nothing is left.
# The build's own manifest (from a `make install`) is kept as it was.
# Usage: check_install.sh CMAKE BUILD_DIR PREFIX MANUAL LICENSE README UNINSTALL_SCRIPT
#                         PORT CHECK_SCREENS
set -u
cmake=$1 build=$2 prefix=$3 manual=$4 license=$5 readme=$6 uninstall=$7 port=$8 screens=$9
fail() { echo "$*"; exit 1; }
unset DESTDIR

manifest=$build/install_manifest.txt
saved=$prefix.manifest
rm -rf "$prefix" "$saved"
if [ -f "$manifest" ]; then
  cp -p "$manifest" "$saved" || fail "cannot keep $manifest"
  trap 'mv -f "$saved" "$manifest"' EXIT
else
  trap 'rm -f "$manifest"' EXIT
fi

"$cmake" --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
program=$prefix/bin/keylexicons
[ -x "$program" ] || fail "no executable $program"
page=$prefix/share/man/man1/keylexicons.1.gz
[ -f "$page" ] || fail "no manual page $page"
gzip -dc "$page" | cmp -s - "$manual" || fail "$page does not hold $manual"
completion=$prefix/share/bash-completion/completions/keylexicons
[ -f "$completion" ] || fail "no bash completion $completion"
doc=$prefix/share/doc/keylexicons
cmp -s "$doc/LICENSE" "$license" || fail "$doc/LICENSE is not $license"
cmp -s "$doc/README.md" "$readme" || fail "$doc/README.md is not $readme"
for only_deb in copyright changelog.gz; do
  [ ! -e "$doc/$only_deb" ] || fail "$doc/$only_deb is for the Debian package only"
done
out=$prefix/title.out
"$program" </dev/null >"$out"
status=$?
[ "$status" -eq 0 ] || fail "installed program ended with status $status"
grep -q "TELEPHONE NUMBER/MNEMONIC CONVERSION UTILITY" "$out" || {
  echo "installed program did not write the title"; cat "$out"; exit 1; }
rm -f "$out"
sh "$screens" "$program" "$prefix/$port" || fail "the installed program's screens failed"

"$cmake" -DMANIFEST="$manifest" -P "$uninstall" >/dev/null || fail "uninstall failed"
left=$(find "$prefix" ! -type d)
[ -z "$left" ] || fail "left after uninstall: $left"
[ ! -e "$doc" ] || fail "uninstall left the folder $doc"
[ ! -e "$(dirname "$prefix/$port")" ] || fail "uninstall left the folder $(dirname "$prefix/$port")"
[ -d "$prefix/bin" ] || fail "uninstall removed the shared folder $prefix/bin"
echo "installed to $prefix and removed again"
