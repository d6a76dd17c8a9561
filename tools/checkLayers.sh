#!/usr/bin/env bash
# Holds src/ to its layers: a folder includes only folders below it, and every
# project include names its folder from src/. Fails with the offending lines.
# Usage: tools/checkLayers.sh [SRC_DIR]   (defaults to src)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
src=${1:-$root/src}

# Bottom to top. effects and sheets share a level and never include each other.
declare -A level=([platform]=0 [host]=1 [pixels]=2 [common]=3 [effects]=4 [sheets]=4 [plugin]=5)

status=0
report() {
    echo "checkLayers: $1" >&2
    status=1
}

while IFS= read -r -d '' file; do
    relative=${file#"$src"/}
    folder=${relative%%/*}
    if [[ $relative != */* || -z ${level[$folder]+set} ]]; then
        report "$relative: not in a known layer folder (${!level[*]})"
        continue
    fi
    lineNumber=0
    while IFS= read -r line; do
        lineNumber=$((lineNumber + 1))
        [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]*)\" ]] || continue
        included=${BASH_REMATCH[1]}
        where="$relative:$lineNumber: #include \"$included\""
        if [[ $included != */* ]]; then
            report "$where names no folder"
            continue
        fi
        target=${included%%/*}
        if [[ -z ${level[$target]+set} ]]; then
            report "$where: no layer '$target'"
        elif [[ ! -f $src/$included ]]; then
            report "$where: no such file under src/"
        elif [[ $target == "$folder" ]]; then
            :
        elif (( level[$target] >= level[$folder] )); then
            report "$where runs up or across the layers ($folder may include only folders below it)"
        fi
    done <"$file"
done < <(find "$src" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.rc' \) -print0 | sort -z)

if (( status == 0 )); then
    echo "checkLayers: every include of $(find "$src" -type f \( -name '*.h' -o -name '*.cpp' \) | wc -l) files runs down the layers"
fi
exit $status
