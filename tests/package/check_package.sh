#!/bin/sh
# Looks into the Debian package: its control fields, its files, a dependency
# for every shared library the program needs, and the program unpacked with
# `dpkg -x` into a scratch root, run without a terminal.
# Usage: check_package.sh DEB_DIR SCRATCH_ROOT MANUAL_SOURCE
set -u
dir=$1 root=$2 manual=$3
fail() { echo "$*"; exit 1; }

deb=$(ls "$dir"/*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "no .deb in $dir"
field() { dpkg-deb -f "$deb" "$1"; }

[ "$(field Package)" = keylexicons ] || fail "Package is '$(field Package)'"
[ "$(field Section)" = utils ] || fail "Section is '$(field Section)'"
field Maintainer | grep -Eq '^[^<]+ <[^@> ]+@[^> ]+>$' ||
  fail "Maintainer '$(field Maintainer)' is not 'name <address>'"
[ -n "$(field Description)" ] || fail "no Description"

files=$(dpkg-deb -c "$deb") || fail "dpkg-deb -c failed"
for path in ./usr/bin/keylexicons ./usr/share/man/man1/keylexicons.1.gz; do
  echo "$files" | grep -q " $path\$" || fail "package lacks $path"
done

rm -rf "$root"
mkdir -p "$root"
dpkg -x "$deb" "$root" || fail "dpkg -x failed"
program=$root/usr/bin/keylexicons
[ -x "$program" ] || fail "no executable $program"
gzip -dc "$root/usr/share/man/man1/keylexicons.1.gz" | cmp -s - "$manual" ||
  fail "the packaged manual page is not $manual"

# Every library the program links must come from a package named in Depends.
depends=$(field Depends | tr ',|' '\n\n' | sed 's/(.*)//; s/:.*//; s/ //g')
needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ -n "$needed" ] || fail "readelf found no libraries in $program"
for lib in $needed; do
  owners=$(dpkg -S "*/$lib" 2>/dev/null | sed -n 's/^\([^:,]*\)[:,].*/\1/p' | sort -u)
  [ -n "$owners" ] || fail "no installed package holds $lib"
  found=""
  for owner in $owners; do
    echo "$depends" | grep -qx "$owner" && found=$owner
  done
  [ -n "$found" ] || fail "$lib comes from $(echo $owners), which Depends ($(field Depends)) lacks"
done

out=$root/title.out
"$program" </dev/null >"$out"
status=$?
[ "$status" -eq 0 ] || fail "the unpacked program ended with status $status"
grep -q "TELEPHONE NUMBER/MNEMONIC CONVERSION UTILITY" "$out" ||
  fail "the unpacked program did not write the title: $(head -c 400 "$out")"
echo "package $deb: Depends: $(field Depends)"
