#!/bin/sh
# Runs lintian on the Debian package built for the tests and fails on any error
# (E:) or warning (W:) it reports, showing them; notes (I:, N:) and overridden
# tags (O:) pass. Exits 77 (skipped) where lintian is not installed; `make
# deps` installs it.
# Usage: check_lintian.sh DEB_DIR
set -u
dir=$1
deb=$(ls "$dir"/*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || { echo "no .deb in $dir"; exit 1; }
command -v lintian >/dev/null 2>&1 || { echo "lintian is not installed (package lintian)"; exit 77; }

# --fail-on none: the exit status then says only whether lintian itself ran.
flags="--fail-on none"
[ "$(id -u)" = 0 ] && flags="$flags --allow-root"
report=$(lintian $flags "$deb" 2>&1)
status=$?
[ "$status" -eq 0 ] || { echo "lintian failed (status $status):"; echo "$report"; exit 1; }
found=$(echo "$report" | grep -E '^[EW]: ')
if [ -n "$found" ]; then
  echo "lintian reports on $deb:"
  echo "$found"
  exit 1
fi
echo "lintian: no error or warning for $deb"
[ -z "$report" ] || echo "$report"
exit 0
