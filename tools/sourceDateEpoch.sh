#!/usr/bin/env bash
# Prints the time stamp of every build output (the DLL's headers, the zip's
# members): SOURCE_DATE_EPOCH if set; for a released version, its release
# date from CHANGELOG.md (midnight UTC), so that the kept zip is rebuilt
# exactly from any clone, shallow ones included, and committing it changes
# nothing; for a version being made, the time of the last commit.
# Fails, printing nothing, when there is no such time (no git, no history).
# Usage: tools/sourceDateEpoch.sh
set -euo pipefail

if [[ -n ${SOURCE_DATE_EPOCH:-} ]]; then
    echo "$SOURCE_DATE_EPOCH"
    exit 0
fi
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if date=$(bash "$root/tools/versionState.sh" --date); then
    epoch=$(date -u -d "$date 00:00:00" +%s)
else
    epoch=$(git -C "$root" log -1 --format=%ct 2>/dev/null) || exit 1
fi
[[ $epoch =~ ^[0-9]+$ ]] || exit 1
echo "$epoch"
