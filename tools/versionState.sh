#!/usr/bin/env bash
# Prints whether the version in VERSION is released, by its heading in
# CHANGELOG.md: "released" for "## <version>", "unreleased" for
# "## <version> (unreleased)" (the version being made), "missing" for neither.
# A released version's zip is kept in releases/ and the release tier holds
# the tree to it; a version being made has no kept zip yet.
# Usage: tools/versionState.sh
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
version=$(head -n 1 "$root/VERSION")
if grep -qxF "## $version" "$root/CHANGELOG.md"; then
    echo released
elif grep -qxF "## $version (unreleased)" "$root/CHANGELOG.md"; then
    echo unreleased
else
    echo missing
fi
