#!/usr/bin/env bash
# Writes the release zip: the DLL, the authors' guide as one HTML page
# (tools/makeGuideHtml.sh), and as Windows text files (CRLF) the licence and
# the authors' part of the changelog (tools/authorsChangelog.sh). The same
# inputs give the same bytes: fixed member names and order, every time stamp
# the given epoch in UTC, fixed file modes, no extra fields.
# Usage: tools/makeReleaseZip.sh ZIP EPOCH VERSION DLL GUIDE LICENSE CHANGELOG
set -euo pipefail

usage="usage: makeReleaseZip.sh ZIP EPOCH VERSION DLL GUIDE LICENSE CHANGELOG"
zipFile=${1:?$usage}
epoch=${2:?epoch missing}
version=${3:?version missing}
dll=${4:?DLL missing}
guide=${5:?guide missing}
license=${6:?licence missing}
changelog=${7:?changelog missing}

tools=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
zipFile=$(realpath -m "$zipFile")

command -v zip >/dev/null || { echo "makeReleaseZip: zip not found (tools/ensureTools.sh installs it)" >&2; exit 1; }

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

# Unix text to Windows text; a line that already ends in CR keeps one CR.
toWindowsText() { sed -e 's/\r$//' -e 's/$/\r/'; }

cp "$dll" "$stage/Halvox.dll"
bash "$tools/makeGuideHtml.sh" "$guide" "$stage/Authors guide.html" "$version"
toWindowsText <"$license" >"$stage/LICENSE.txt"
bash "$tools/authorsChangelog.sh" "$changelog" "$version" | toWindowsText >"$stage/CHANGELOG.txt"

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
