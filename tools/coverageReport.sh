#!/usr/bin/env bash
# Prints line and branch coverage of every file under src/ from a --coverage
# build whose tests have run (the coverage preset; `make coverage`).
# Usage: tools/coverageReport.sh [BUILD_DIR]   (default build/coverage)
# Inline code in headers is counted once, summed over every object that has it.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
buildDir=$(cd "${1:-$root/build/coverage}" && pwd)
# Every object of our own targets: an inline function of a header may be kept
# from a test's object, and its counts are there.
objects="$buildDir/CMakeFiles"
[[ -d $objects ]] || { echo "coverage: $objects not found (build the coverage preset first)" >&2; exit 1; }
mapfile -t counts < <(find "$objects" -name '*.gcda' | sort)
(( ${#counts[@]} )) || { echo "coverage: no .gcda files: run the tests of $buildDir first" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
(cd "$scratch" && gcov --json-format --branch-probabilities "${counts[@]}" >/dev/null 2>&1)

python3 - "$scratch" "$root/src" <<'PYTHON'
import glob, gzip, json, os, sys

scratch, sourceRoot = sys.argv[1], os.path.realpath(sys.argv[2])
lines = {}     # file -> {line: count}
branches = {}  # file -> {(line, index): count}
for name in glob.glob(os.path.join(scratch, "*.gcov.json.gz")):
    with gzip.open(name, "rt") as handle:
        report = json.load(handle)
    base = report.get("current_working_directory", "")
    for entry in report["files"]:
        path = os.path.realpath(os.path.join(base, entry["file"]))
        if not path.startswith(sourceRoot + os.sep):
            continue
        fileLines = lines.setdefault(path, {})
        fileBranches = branches.setdefault(path, {})
        for line in entry["lines"]:
            number = line["line_number"]
            fileLines[number] = fileLines.get(number, 0) + line["count"]
            for index, branch in enumerate(line.get("branches", [])):
                if branch.get("throw"):
                    continue  # exception edges of calls, not decisions in the code
                key = (number, index)
                fileBranches[key] = fileBranches.get(key, 0) + branch["count"]

def percent(hit, total):
    return f"{100.0 * hit / total:5.1f}%" if total else "   -  "

print(f"{'file':44} {'lines':>16} {'branches':>16}")
totals = [0, 0, 0, 0]
for path in sorted(lines):
    fileLines, fileBranches = lines[path], branches[path]
    lineHit = sum(1 for count in fileLines.values() if count > 0)
    branchHit = sum(1 for count in fileBranches.values() if count > 0)
    row = [lineHit, len(fileLines), branchHit, len(fileBranches)]
    totals = [a + b for a, b in zip(totals, row)]
    name = os.path.relpath(path, os.path.dirname(sourceRoot))
    print(f"{name:44} {row[0]:4}/{row[1]:<4} {percent(row[0], row[1])} {row[2]:4}/{row[3]:<4} {percent(row[2], row[3])}")
    missed = sorted({line for line, count in fileLines.items() if count == 0})
    partial = sorted({line for (line, _), count in fileBranches.items() if count == 0})
    if missed:
        print(f"    lines not run: {', '.join(map(str, missed))}")
    if partial:
        print(f"    lines with a branch not taken: {', '.join(map(str, partial))}")
print(f"{'total':44} {totals[0]:4}/{totals[1]:<4} {percent(totals[0], totals[1])} {totals[2]:4}/{totals[3]:<4} {percent(totals[2], totals[3])}")
PYTHON
