#!/bin/sh
# Builds the Debian package of the current build into a fresh folder, for the
# tests that look into it.
# Usage: build_package.sh CPACK CPACK_CONFIG OUTPUT_DIR
set -u
cpack=$1 config=$2 out=$3
rm -rf "$out"
"$cpack" -G DEB --config "$config" -B "$out" || { echo "cpack failed"; exit 1; }
count=$(ls "$out"/*.deb 2>/dev/null | wc -l)
[ "$count" -eq 1 ] || { echo "expected one .deb in $out, found $count"; exit 1; }
