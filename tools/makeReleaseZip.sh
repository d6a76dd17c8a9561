#!/usr/bin/env bash
# Writes the release zip: the DLL and, as Windows text files (CRLF), the
# authors' guide, the licence and the changelog. The same inputs give the same
# bytes: fixed member names and order, every time stamp the given epoch in
# UTC, fixed file modes, no extra fields.
# Usage: tools/makeReleaseZip.sh ZIP EPOCH DLL GUIDE LICENSE CHANGELOG
set -euo pipefail

zipFile=${1:?usage: makeReleaseZip.sh ZIP EPOCH DLL GUIDE LICENSE CHANGELOG}
epoch=${2:?epoch missing}
dll=${3:?DLL missing}
guide=${4:?guide missing}
license=${5:?licence missing}
changelog=${6:?changelog missing}

zipFile=$(realpath -m "$zipFile")

command -v zip >/dev/null || { echo "makeReleaseZip: zip not found (tools/ensureTools.sh installs it)" >&2; exit 1; }

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

# Unix text to Windows text; a line that already ends in CR keeps one CR.
toWindowsText() { sed -e 's/\r$//' -e 's/$/\r/' "$1" >"$2"; }

cp "$dll" "$stage/Halvox.dll"
toWindowsText "$guide" "$stage/Authors guide.txt"
toWindowsText "$license" "$stage/LICENSE.txt"
toWindowsText "$changelog" "$stage/CHANGELOG.txt"

# DOS time stamps are local time: make local time UTC.
export TZ=UTC
chmod 0644 "$stage"/*
touch -d "@$epoch" "$stage"/*

rm -f "$zipFile.partial"
mkdir -p "$(dirname "$zipFile")"
# -X: no uid/gid or extra time fields; -D: no folder entries; names sorted.
(cd "$stage" && LC_ALL=C ls -1 | LC_ALL=C sort | zip -q -X -D -9 "$zipFile.partial" -@)
mv -f "$zipFile.partial" "$zipFile"
echo "makeReleaseZip: $zipFile"
