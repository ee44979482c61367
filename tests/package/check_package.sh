#!/bin/sh
# Looks into the Debian package: its name, version and control fields, its
# files (the licence as a copyright file holding LICENSE's terms, a changelog
# whose newest entry is this version), a dependency for every shared library
# the program and its terminal port need, and the program unpacked with
# `dpkg -x` into a scratch root, run without a terminal, then its screens and
# command line (check_screens.sh).
# Usage: check_package.sh DEB_DIR SCRATCH_ROOT MANUAL LICENSE VERSION PORT CHECK_SCREENS
set -u
dir=$1 root=$2 manual=$3 license=$4 version=$5 port=$6 screens=$7
fail() { echo "$*"; exit 1; }

deb=$(ls "$dir"/*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "no .deb in $dir"
field() { dpkg-deb -f "$deb" "$1"; }

name=keylexicons_${version}_$(dpkg --print-architecture).deb
[ "$(basename "$deb")" = "$name" ] || fail "the package file is $(basename "$deb"), not $name"
[ "$(field Package)" = keylexicons ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
[ "$(field Section)" = utils ] || fail "Section is '$(field Section)'"
[ "$(field Priority)" = optional ] || fail "Priority is '$(field Priority)'"
[ "$(field Recommends)" = "scowl, wamerican" ] || fail "Recommends is '$(field Recommends)'"
field Maintainer | grep -Eq '^[^<]+ <[^@> ]+@[^> ]+>$' ||
  fail "Maintainer '$(field Maintainer)' is not 'name <address>'"
# A short line, then the longer text: at least one further line, indented.
description=$(field Description)
[ "$(echo "$description" | head -n 1 | wc -c)" -gt 10 ] || fail "no short Description line"
[ "$(echo "$description" | wc -l)" -ge 3 ] || fail "no long Description: $description"

files=$(dpkg-deb -c "$deb") || fail "dpkg-deb -c failed"
doc=./usr/share/doc/keylexicons
for path in ./usr/bin/keylexicons ./usr/$port ./usr/share/man/man1/keylexicons.1.gz \
            ./usr/share/bash-completion/completions/keylexicons \
            $doc/copyright $doc/changelog.gz $doc/README.md; do
  echo "$files" | grep -q " $path\$" || fail "package lacks $path"
done
echo "$files" | grep -q " $doc/LICENSE\$" && fail "the licence belongs in $doc/copyright only"

rm -rf "$root"
mkdir -p "$root"
dpkg -x "$deb" "$root" || fail "dpkg -x failed"
program=$root/usr/bin/keylexicons
[ -x "$program" ] || fail "no executable $program"
gzip -dc "$root/usr/share/man/man1/keylexicons.1.gz" | cmp -s - "$manual" ||
  fail "the packaged manual page is not $manual"

# The copyright file is DEP-5 and carries LICENSE's holder and terms: the
# License field's continuation lines, unindented (" ." is an empty line), are
# LICENSE's lines after its copyright line and the empty line that follows it.
copyright=$root/usr/share/doc/keylexicons/copyright
head -n 1 "$copyright" | grep -q '^Format: .*/copyright-format/1\.0/$' ||
  fail "$copyright is not in the machine-readable format"
holder=$(sed -n 's/^Copyright (c) //p' "$license")
grep -qx "Copyright: $holder" "$copyright" || fail "$copyright lacks 'Copyright: $holder'"
grep -qx "License: Expat" "$copyright" || fail "$copyright lacks 'License: Expat'"
sed -n '/^License: Expat$/,/^$/p' "$copyright" | sed '1d; /^$/d; s/^ //; s/^\.$//' >"$root/terms.deb"
# The word costs built into the program carry their lexicon's licence.
grep -qx "License: BSD-2-clause" "$copyright" || fail "$copyright lacks the word costs' licence"
# So does the offensive-word table, its list's: a paragraph of the whole text.
grep -qx "License: CC-BY-4.0" "$copyright" || fail "$copyright lacks the offensive words' licence"
grep -q "^ Creative Commons Attribution 4.0 International Public License$" "$copyright" ||
  fail "$copyright lacks the text of CC-BY-4.0"
sed '1,/^Copyright (c) /d' "$license" | sed '1{/^$/d}' >"$root/terms.license"
cmp -s "$root/terms.deb" "$root/terms.license" ||
  fail "the licence terms in $copyright differ from $license: $(diff "$root/terms.license" "$root/terms.deb")"

changelog=$root/usr/share/doc/keylexicons/changelog.gz
newest=$(gzip -dc "$changelog" | head -n 1)
[ "$newest" = "keylexicons ($version) unstable; urgency=medium" ] ||
  fail "the changelog's newest entry is '$newest', not version $version"
gzip -dc "$changelog" | grep -q '@PROJECT_VERSION@' && fail "$changelog holds a placeholder"

# Every library the program and its port link must come from a package named
# in Depends.
depends=$(field Depends | tr ',|' '\n\n' | sed 's/(.*)//; s/:.*//; s/ //g')
needed=$(readelf -d "$program" "$root/usr/$port" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort -u)
[ -n "$needed" ] || fail "readelf found no libraries in $program"
echo "$needed" | grep -q '^libncursesw' || fail "the terminal port does not link ncursesw"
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
sh "$screens" "$program" "$root/usr/$port" || fail "the unpacked program's screens failed"
echo "package $deb: Depends: $(field Depends)"
