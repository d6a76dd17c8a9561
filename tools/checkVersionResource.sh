#!/usr/bin/env bash
# Reads the version block of a built Halvox.dll from Linux and fails unless it
# is resource 1 of type VERSIONINFO and names the version in the VERSION file,
# the product, a description and the original file name Halvox.dll.
# Usage: tools/checkVersionResource.sh [DLL]   (default dist/Halvox.dll; WINDRES overrides the tool)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
dll=${1:-dist/Halvox.dll}
windres=${WINDRES:-i686-w64-mingw32-windres}
version=$(head -n 1 VERSION)
IFS=. read -r major minor patch <<<"$version"

[[ -f $dll ]] || { echo "version: $dll not built" >&2; exit 1; }
# windres decodes a PE file's resource section into resource script text.
dump=$("$windres" -i "$dll" -O rc)

problems=()
expectLine() {  # what, extended regex for one whole line (blanks around it ignored)
    grep -Eq "^[[:space:]]*$2[[:space:]]*\$" <<<"$dump" || problems+=("$1: no line matching /$2/")
}
expectLine "resource type" '/\* Type: version'
expectLine "resource id 1" '1 VERSIONINFO'
expectLine "file version" "FILEVERSION $major, $minor, $patch, 0"
expectLine "product version" "PRODUCTVERSION $major, $minor, $patch, 0"
expectLine "file type DLL" 'FILETYPE 0x2'
expectLine "FileVersion string" "VALUE \"FileVersion\", \"$version\""
expectLine "ProductVersion string" "VALUE \"ProductVersion\", \"$version\""
expectLine "ProductName" 'VALUE "ProductName", "Halvox"'
expectLine "OriginalFilename" 'VALUE "OriginalFilename", "Halvox.dll"'
expectLine "FileDescription" 'VALUE "FileDescription", "[^"]+"'
expectLine "translation" 'VALUE "Translation", 0x409, 1252'
# Exactly one version block: "1 VERSIONINFO" once and no other VERSIONINFO.
count=$(grep -c 'VERSIONINFO' <<<"$dump" || true)
[[ $count == 1 ]] || problems+=("$count VERSIONINFO blocks, expected 1")

if (( ${#problems[@]} )); then
    echo "version: $dll FAILED:" >&2
    printf '  %s\n' "${problems[@]}" >&2
    echo "--- what $windres read:" >&2
    echo "$dump" >&2
    exit 1
fi
echo "version: $dll: VERSIONINFO 1, version $version, OriginalFilename Halvox.dll"
