#!/usr/bin/env bash
# Prints the time stamp of every build output (the DLL's headers, the zip's
# members): SOURCE_DATE_EPOCH if set, otherwise the time of the last commit
# that changed anything outside releases/. The kept release zips stay out of
# it, so committing a kept zip does not change the bytes of the next build.
# Fails, printing nothing, when there is no such commit (no git, no history).
# Usage: tools/sourceDateEpoch.sh
set -euo pipefail

if [[ -n ${SOURCE_DATE_EPOCH:-} ]]; then
    echo "$SOURCE_DATE_EPOCH"
    exit 0
fi
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
epoch=$(git -C "$root" log -1 --format=%ct -- . ':(exclude)releases' 2>/dev/null) || exit 1
[[ $epoch =~ ^[0-9]+$ ]] || exit 1
echo "$epoch"
