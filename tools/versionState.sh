#!/usr/bin/env bash
# Prints whether the version in VERSION is released, by its heading in
# CHANGELOG.md: "released" for "## <version> (YYYY-MM-DD)", the release date,
# "unreleased" for "## <version> (unreleased)" (the version being made),
# "missing" for neither. A released version's zip is kept in releases/ and
# the release tier holds the tree to it; a version being made has no kept
# zip yet. With --date, prints a released version's date instead.
# Usage: tools/versionState.sh [--date]
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
version=$(head -n 1 "$root/VERSION")
escaped=${version//./\\.}
date=$(sed -nE "s/^## $escaped \(([0-9]{4}-[0-9]{2}-[0-9]{2})\)\$/\1/p" "$root/CHANGELOG.md" | head -n 1)
if [[ ${1:-} == --date ]]; then
    [[ -n $date ]] || exit 1
    echo "$date"
elif [[ -n $date ]]; then
    echo released
elif grep -qxF "## $version (unreleased)" "$root/CHANGELOG.md"; then
    echo unreleased
else
    echo missing
fi
