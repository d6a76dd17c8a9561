#!/usr/bin/env bash
# Checks what the host will see of a built Halvox.dll, and fails unless:
#   - it is a PE32 i386 DLL;
#   - it exports exactly linkVersion, onComment, onEventCommand and
#     onInitTitleScreen, undecorated, and linkVersion lies in a data section
#     that is not executable;
#   - it imports only DLLs that every Windows has (no mingw runtime DLLs).
# Usage: tools/checkDllTables.sh DLL   (OBJDUMP overrides the objdump to use)
set -euo pipefail

dll=${1:?usage: checkDllTables.sh DLL}
objdump=${OBJDUMP:-i686-w64-mingw32-objdump}

expectedExports="linkVersion onComment onEventCommand onInitTitleScreen"
allowedImports="kernel32.dll user32.dll msvcrt.dll"

problems=()
problem() { problems+=("$*"); }

[[ -f $dll ]] || { echo "checkDllTables: $dll: no such file" >&2; exit 1; }
command -v "$objdump" >/dev/null || { echo "checkDllTables: $objdump not found" >&2; exit 1; }

fileHeader=$("$objdump" -f "$dll" 2>&1) || { echo "checkDllTables: $objdump -f failed: $fileHeader" >&2; exit 1; }
privateHeaders=$("$objdump" -p "$dll")
sectionHeaders=$("$objdump" -h "$dll")

# --- Kind of file
grep -q 'file format pei-i386$' <<<"$fileHeader" || problem "not a pei-i386 file"
grep -q '^architecture: i386,' <<<"$fileHeader" || problem "architecture is not i386"
grep -Eq '^Magic[[:space:]]+010b' <<<"$privateHeaders" || problem "optional header is not PE32"
# The flag names follow the Characteristics line, one per indented line.
awk '/^Characteristics/ { inFlags = 1; next } inFlags && /^\t/ { if ($0 ~ /^\tDLL$/) found = 1; next } { inFlags = 0 } END { exit !found }' \
    <<<"$privateHeaders" || problem "the DLL flag is not set"

# --- Exports: the name table, and the address table it indexes
exportNames=$(awk '/^\[Ordinal\/Name Pointer\] Table/ { on = 1; next } on && /^\t\[/ { sub(/^\t\[[ 0-9]+\] /, ""); print; next } on { exit }' \
    <<<"$privateHeaders")
actual=$(sort <<<"$exportNames" | tr '\n' ' ' | sed 's/ $//')
expected=$(tr ' ' '\n' <<<"$expectedExports" | sort | tr '\n' ' ' | sed 's/ $//')
[[ $actual == "$expected" ]] || problem "exports are [$actual], expected exactly [$expected]"
if grep -q 'Forwarder RVA' <<<"$privateHeaders"; then problem "an export is forwarded"; fi

# Each name table line carries, in brackets, the index of its entry in the
# export address table ("[   3] linkVersion").
linkIndex=$(awk '/^\[Ordinal\/Name Pointer\] Table/ { on = 1; next } on && /^\t\[/ { if ($NF == "linkVersion" && match($0, /[0-9]+/)) { print substr($0, RSTART, RLENGTH) + 0; exit } ; next } on { exit }' \
    <<<"$privateHeaders")
if [[ -n $linkIndex ]]; then
    # "[   3] +base[   4] 2705c Export RVA": the index, the ordinal, the RVA in hex.
    linkRva=$(awk -v want="$linkIndex" '/^Export Address Table -- / { on = 1; next } on && /^\t\[/ { if (match($0, /[0-9]+/) && substr($0, RSTART, RLENGTH) + 0 == want) { for (i = 2; i <= NF; i++) if ($i == "Export") { print $(i - 1); exit } } ; next } on { exit }' \
        <<<"$privateHeaders")
    imageBase=$(awk '/^ImageBase/ { print $2; exit }' <<<"$privateHeaders")
    if [[ -z $linkRva || -z $imageBase ]]; then
        problem "cannot read linkVersion's address from the export table"
    else
        linkAddress=$(( 0x$imageBase + 0x$linkRva ))
        # Section lines: "Idx Name Size VMA LMA Fileoff Algn", then a flags line.
        linkSection=$(awk -v address="$linkAddress" '
            function hex(s,   v, i, c) { v = 0; s = tolower(s); for (i = 1; i <= length(s); i++) { c = index("0123456789abcdef", substr(s, i, 1)) - 1; v = v * 16 + c } return v }
            /^ *[0-9]+ / && NF >= 7 { name = $2; start = hex($4); size = hex($3); pending = 1; next }
            pending { pending = 0; if (address >= start && address < start + size) { print name "|" $0; exit } }
        ' <<<"$sectionHeaders")
        if [[ -z $linkSection ]]; then
            problem "linkVersion (RVA 0x$linkRva) lies in no section"
        else
            sectionName=${linkSection%%|*}
            sectionFlags=${linkSection#*|}
            if [[ $sectionFlags == *CODE* ]]; then
                problem "linkVersion lies in executable section $sectionName"
            elif [[ $sectionFlags != *DATA* && $sectionFlags != *ALLOC* ]]; then
                problem "linkVersion lies in section $sectionName, which is not data ($sectionFlags)"
            fi
        fi
    fi
fi

# --- Imports
imports=$(awk '/^\tDLL Name: / { print $3 }' <<<"$privateHeaders")
while read -r imported; do
    [[ -z $imported ]] && continue
    lower=$(tr '[:upper:]' '[:lower:]' <<<"$imported")
    [[ " $allowedImports " == *" $lower "* ]] || problem "imports $imported (allowed: $allowedImports)"
done <<<"$imports"

if (( ${#problems[@]} )); then
    echo "checkDllTables: $dll FAILED:" >&2
    printf '  %s\n' "${problems[@]}" >&2
    exit 1
fi
echo "checkDllTables: $dll: PE32 i386 DLL; exports $actual; linkVersion in $sectionName; imports $(tr '\n' ' ' <<<"$imports" | sed 's/ $//')"
