#!/usr/bin/env bash
# Builds Halvox.dll and the release zip twice, from two copies of this tree in
# two folders of different names, and fails unless both come out byte for
# byte the same. A released version (tools/versionState.sh) must also build
# exactly its kept zip, releases/Halvox-<version>.zip, which the README
# links; a version being made has no kept zip yet, and the README links its
# zip to come or a kept one. Also checks that dist/Halvox.dll carries the
# build's time stamp (tools/sourceDateEpoch.sh).
# Usage: tools/checkReproducible.sh   (JOBS sets the build jobs, default 4)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
jobs=${JOBS:-4}
work="$root/build/repro"
copies=("$work/a" "$work/second-copy")

epoch=$(bash tools/sourceDateEpoch.sh) || { echo "repro: no commit time and no SOURCE_DATE_EPOCH" >&2; exit 1; }
version=$(head -n 1 VERSION)
state=$(bash tools/versionState.sh)
keptZip="releases/Halvox-$version.zip"
objdump=${OBJDUMP:-i686-w64-mingw32-objdump}

problems=()
problem() { problems+=("$*"); echo "repro: $*" >&2; }

# The tree as it is now (tracked and new files, nothing ignored), so that the
# check covers uncommitted work too.
rm -rf "$work"
for copy in "${copies[@]}"; do
    mkdir -p "$copy"
    git ls-files -z --cached --others --exclude-standard \
        | tar --null --files-from=- --ignore-failed-read -cf - 2>/dev/null \
        | tar -xf - -C "$copy"
done

# Both builds at once, half the jobs each; each writes its own log.
buildCopy() {
    local copy=$1
    cd "$copy"
    SOURCE_DATE_EPOCH=$epoch cmake --preset dll >"$copy.log" 2>&1 &&
        SOURCE_DATE_EPOCH=$epoch cmake --build --preset dll --target releaseZip \
            --parallel $(( jobs > 1 ? jobs / 2 : 1 )) >>"$copy.log" 2>&1
}
pids=()
for copy in "${copies[@]}"; do
    buildCopy "$copy" &
    pids+=($!)
done
for index in "${!copies[@]}"; do
    if ! wait "${pids[$index]}"; then
        problem "build in ${copies[$index]} failed (see ${copies[$index]}.log):"
        tail -n 20 "${copies[$index]}.log" >&2
    fi
done

if (( ${#problems[@]} == 0 )); then
    for file in Halvox.dll "Halvox-$version.zip"; do
        first="${copies[0]}/dist/$file"
        second="${copies[1]}/dist/$file"
        if [[ ! -f $first || ! -f $second ]]; then
            problem "$file was not written by both builds"
        elif cmp -s "$first" "$second"; then
            echo "repro: $file identical from ${copies[0]#$root/} and ${copies[1]#$root/} ($(stat -c %s "$first") bytes, sha256 $(sha256sum "$first" | cut -c1-16))"
        else
            problem "$file differs between the two builds: $(cmp "$first" "$second" | head -n 1)"
        fi
    done
fi

# The kept zip: what authors download must be what this tree builds.
builtZip="${copies[0]}/dist/Halvox-$version.zip"
linked=$(grep -oE '\(releases/Halvox-[0-9]+\.[0-9]+\.[0-9]+\.zip\)' README.md | tr -d '()' | sort -u)
case $state in
released)
    if [[ ! -f $keptZip ]]; then
        problem "$keptZip is missing: a released version keeps its zip (docs/maintainers.md, \"Making a release\")"
    elif [[ -f $builtZip ]]; then
        if cmp -s "$builtZip" "$keptZip"; then
            echo "repro: $keptZip is what the tree builds"
        else
            hint="has the tree changed since the release? Then the next version is being made (docs/maintainers.md, \"Making a release\")"
            problem "$keptZip differs from a fresh build of the tree ($(cmp "$builtZip" "$keptZip" | head -n 1)): $hint"
        fi
    fi
    [[ $linked == "$keptZip" ]] || problem "README.md links [${linked//$'\n'/ }], expected exactly $keptZip"
    ;;
unreleased)
    if [[ -f $keptZip ]]; then
        problem "$keptZip is kept, but CHANGELOG.md calls $version unreleased: give its heading the release date first"
    else
        echo "repro: $version is being made: no kept zip to compare yet"
    fi
    for zip in $linked; do
        [[ $zip == "$keptZip" || -f $zip ]] || problem "README.md links $zip, which is neither kept nor the zip of $version"
    done
    [[ -n $linked ]] || problem "README.md links no release zip"
    ;;
*)
    problem "CHANGELOG.md has no heading '## $version (YYYY-MM-DD)' or '## $version (unreleased)'"
    ;;
esac

# The linker takes its time stamp from the epoch (dist/ is the normal build).
if [[ -f dist/Halvox.dll ]]; then
    headers=$("$objdump" -p dist/Halvox.dll)
    stamp=$(awk '/^Time\/Date stamp/ { print $NF; exit }' <<<"$headers")
    headerTime=$(awk '/^Time\/Date/ && !/stamp/ { $1 = ""; sub(/^ +/, ""); print; exit }' <<<"$headers")
    # The COFF file header's TimeDateStamp: 8 bytes behind the "PE\0\0" whose
    # offset is at byte 60.
    peOffset=$(od -An -tu4 -j60 -N4 dist/Halvox.dll | tr -d ' ')
    fileHeaderStamp=$(od -An -tu4 -j$(( peOffset + 8 )) -N4 dist/Halvox.dll | tr -d ' ')
    if [[ $fileHeaderStamp != "$epoch" ]]; then
        problem "dist/Halvox.dll: file header time stamp $fileHeaderStamp, expected $epoch (tools/sourceDateEpoch.sh)"
    fi
    if [[ $(( 16#${stamp:-0} )) != "$epoch" ]]; then
        problem "dist/Halvox.dll: export table time stamp 0x$stamp, expected $epoch (tools/sourceDateEpoch.sh)"
    fi
    echo "repro: dist/Halvox.dll time stamp $epoch (header: $headerTime)"
else
    problem "dist/Halvox.dll not built (run make first)"
fi

if (( ${#problems[@]} )); then
    echo "repro: FAILED" >&2
    exit 1
fi
echo "repro: ok"
