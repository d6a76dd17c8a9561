#!/usr/bin/env bash
# Prints the authors' changelog of the release zip: the "For game authors"
# part of every version in CHANGELOG.md, from the given version (released,
# with its date, or "(unreleased)", the one being made) down to the first. Versions above it
# and the maintainers' parts stay out. A version with no entry gives the
# title alone, which the release tier reports.
# Usage: tools/authorsChangelog.sh CHANGELOG.md VERSION
set -euo pipefail

changelog=${1:?usage: authorsChangelog.sh CHANGELOG.md VERSION}
version=${2:?version missing}

title="Halvox: what changed for your games"
printf '%s\n%s\n\nNewest version first.\n' "$title" "${title//?/=}"
awk -v version="$version" '
    function underline(text,    line) { line = text; gsub(/./, "-", line); return line }
    /^## / {
        heading = substr($0, 4)
        if (index(heading, version " (") == 1) started = 1
        part = ""; printed = 0
        if (started) { printf "\nHalvox %s\n%s\n\n", heading, underline("Halvox " heading) }
        next
    }
    /^### For game authors[[:space:]]*$/ { part = "authors"; pendingBlank = 0; next }
    /^### / { part = ""; next }
    started && part == "authors" {
        # Blank lines only between lines of the part, never at its ends.
        if ($0 == "") { pendingBlank = printed; next }
        if (pendingBlank) print ""
        pendingBlank = 0; printed = 1
        print
    }
' "$changelog"
