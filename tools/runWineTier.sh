#!/usr/bin/env bash
# The DLL tier: runs the stand-in host program and the not-the-host program
# under wine against dist/Halvox.dll. Each must exit 0 and end its output with
# "N passed, 0 failed".
# Usage: tools/runWineTier.sh [DLL]   (defaults to dist/Halvox.dll)
# WINE_TIER_BUILD_DIR overrides where the programs are (default build/dll).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

dll=${1:-dist/Halvox.dll}
buildDir=${WINE_TIER_BUILD_DIR:-build/dll}
programs=(wineHost.exe notHost.exe soak.exe)
timeLimit=120

# A prefix of our own, 32-bit, with no Mono or Gecko installers and no noise.
export WINEPREFIX="$root/build/wineprefix"
export WINEARCH=win32
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

logDir="$root/build/wineTier"
mkdir -p "$logDir"

[[ -f $dll ]] || { echo "wine tier: $dll not built" >&2; exit 1; }
for program in "${programs[@]}"; do
    [[ -f $buildDir/$program ]] || { echo "wine tier: $buildDir/$program not built" >&2; exit 1; }
done

# Wine's server and the services it starts live on after wine returns and keep
# whatever standard streams they were given: start them with all three
# redirected, so no caller's pipe is held open, and stop them on the way out.
stopServer() { wineserver -k </dev/null >/dev/null 2>&1 || true; }
trap stopServer EXIT

start=$(date +%s.%N)
if [[ -f $WINEPREFIX/system.reg ]]; then
    prefixState=warm
else
    prefixState=cold
    mkdir -p "$WINEPREFIX"
fi
wineserver -p </dev/null >/dev/null 2>&1
wineboot -i </dev/null >"$logDir/wineboot.log" 2>&1 || {
    echo "wine tier: wineboot failed (see $logDir/wineboot.log)" >&2
    tail -n 20 "$logDir/wineboot.log" >&2
    exit 1
}
ready=$(date +%s.%N)
echo "wine tier: $prefixState prefix ready in $(awk -v a="$start" -v b="$ready" 'BEGIN { printf "%.1f", b - a }') s"

totalPassed=0
totalFailed=0
failedPrograms=()
for program in "${programs[@]}"; do
    log="$logDir/${program%.exe}.log"
    echo "--- wine $buildDir/$program $dll"
    programStart=$(date +%s.%N)
    status=0
    timeout "$timeLimit" wine "$buildDir/$program" "$dll" </dev/null >"$log" 2>&1 || status=$?
    programEnd=$(date +%s.%N)
    tr -d '\r' <"$log" >"$log.txt"
    cat "$log.txt"
    lastLine=$(awk 'NF { line = $0 } END { print line }' "$log.txt")
    passed=
    failed=
    if [[ $lastLine =~ ^([0-9]+)\ passed,\ ([0-9]+)\ failed$ ]]; then
        passed=${BASH_REMATCH[1]}
        failed=${BASH_REMATCH[2]}
    fi
    seconds=$(awk -v a="$programStart" -v b="$programEnd" 'BEGIN { printf "%.2f", b - a }')
    verdict=ok
    if (( status == 124 )); then
        verdict="timed out after ${timeLimit} s"
    elif (( status != 0 )); then
        verdict="exit status $status"
    elif [[ -z $passed ]]; then
        verdict="no closing 'N passed, N failed' line"
    elif (( failed != 0 )); then
        verdict="$failed failed"
    fi
    echo "--- $program: $verdict ($seconds s)"
    totalPassed=$(( totalPassed + ${passed:-0} ))
    if [[ $verdict != ok ]]; then
        failedPrograms+=("$program")
        # A program that died before counting still counts as one failure.
        totalFailed=$(( totalFailed + (${failed:-0} > 0 ? ${failed:-0} : 1) ))
    fi
done

if (( ${#failedPrograms[@]} )); then
    echo "wine tier FAILED: ${failedPrograms[*]}" >&2
fi
echo "wine: $totalPassed passed, $totalFailed failed"
(( ${#failedPrograms[@]} == 0 ))
