#!/usr/bin/env bash
# The guide's pictures and the README's moving picture, as kept in
# docs/pictures, must be exactly what this tree draws: they are drawn afresh
# into build/pictures (tools/makePictures.sh, from the m32 unit test build)
# and compared byte for byte, file by file; the README shows the GIF and
# the guide every PNG. `make pictures` brings docs/pictures up to date.
# Usage: tools/checkPictures.sh
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
kept=docs/pictures
fresh=build/pictures

rm -rf "$fresh"
bash tools/makePictures.sh "$fresh" >/dev/null

problems=()
keptNames=$(cd "$kept" && LC_ALL=C ls -1)
freshNames=$(cd "$fresh" && LC_ALL=C ls -1)
[[ $keptNames == "$freshNames" ]] || problems+=("$kept holds [$(tr '\n' ' ' <<<"$keptNames")], the tree draws [$(tr '\n' ' ' <<<"$freshNames")]")
for name in $freshNames; do
    [[ -f $kept/$name ]] || continue
    cmp -s "$kept/$name" "$fresh/$name" || problems+=("$kept/$name is not what the tree draws ($fresh/$name)")
done

# Each is shown: the GIF by the README, every PNG by a picture line of the guide.
for name in $freshNames; do
    case $name in
    *.gif) grep -qF "(docs/pictures/$name)" README.md || problems+=("README.md does not show docs/pictures/$name") ;;
    *) grep -qF "](pictures/$name)" docs/authors-guide.md || problems+=("docs/authors-guide.md does not show pictures/$name") ;;
    esac
done

if (( ${#problems[@]} )); then
    echo "pictures: FAILED (run make pictures and commit docs/pictures):" >&2
    printf '  %s\n' "${problems[@]}" >&2
    exit 1
fi
echo "pictures: the $(wc -w <<<"$freshNames") files of $kept are what the tree draws"
