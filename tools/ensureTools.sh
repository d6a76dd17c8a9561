#!/usr/bin/env bash
# Makes sure the tools of the build are installed (Debian 12).
# Usage: tools/ensureTools.sh [set...]   or   TOOLS="set..." tools/ensureTools.sh
# The sets "base" and "wine" are always wanted; others are asked for by name.
# As root, whatever is missing is installed with apt-get; otherwise the one
# command that installs it is printed and the script fails.
set -euo pipefail

# One line per set: its name, then its Debian packages (":i386" where the
# 32-bit build needs the i386 one). python3-markdown turns the authors' guide
# into the zip's HTML page; python3-pil encodes its pictures; libxml2-utils
# (xmllint) checks that page, and chromium with chromium-driver and
# python3-selenium opens it as a browser does, with fonts-dejavu-core for
# its text (chromium only recommends a font).
packageSets=(
    "base  cmake make g++ g++-multilib g++-mingw-w64-i686 binutils-mingw-w64-i686 googletest zip python3-markdown python3-pil libxml2-utils chromium chromium-driver python3-selenium fonts-dejavu-core"
    "wine  wine wine32:i386"
    "bench libbenchmark-dev:i386"
    "fuzz  clang libclang-rt-14-dev"
)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Whether a package does its job here. Packages that a command or a file
# proves are checked by that; the rest by their dpkg status.
isPresent() {
    case $1 in
        cmake | make | g++) command -v "$1" >/dev/null ;;
        g++-multilib) canBuild32 ;;
        g++-mingw-w64-i686) command -v i686-w64-mingw32-g++ >/dev/null ;;
        binutils-mingw-w64-i686) command -v i686-w64-mingw32-objdump >/dev/null ;;
        googletest) [[ -f /usr/src/googletest/CMakeLists.txt ]] ;;
        wine) command -v wine >/dev/null && command -v wineserver >/dev/null ;;
        wine32:i386) [[ -x /usr/lib/wine/wine ]] ;;
        # The distribution's programs by their paths, whatever is first on PATH.
        python3-markdown) /usr/bin/python3 -c 'import markdown' >/dev/null 2>&1 ;;
        python3-pil) /usr/bin/python3 -c 'import PIL.Image' >/dev/null 2>&1 ;;
        python3-selenium) /usr/bin/python3 -c 'import selenium.webdriver' >/dev/null 2>&1 ;;
        chromium) [[ -x /usr/bin/chromium ]] ;;
        chromium-driver) [[ -x /usr/bin/chromedriver ]] ;;
        libxml2-utils) [[ -x /usr/bin/xmllint ]] ;;
        *) [[ $(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null) == installed ]] ;;
    esac
}

# A 32-bit C++ program must compile, link and run, not merely a compiler exist.
canBuild32() {
    command -v g++ >/dev/null || return 1
    printf '#include <map>\n#include <string>\nint main() { std::map<int, std::string> m{{1, "x"}}; return sizeof(void*) == 4 && m.size() == 1 ? 0 : 1; }\n' \
        >"$scratch/probe.cpp"
    g++ -m32 -std=c++17 -o "$scratch/probe" "$scratch/probe.cpp" >/dev/null 2>&1 && "$scratch/probe"
}

wanted=(base wine)
for name in "$@" ${TOOLS:-}; do
    wanted+=("$name")
done

missing=()
for set in "${wanted[@]}"; do
    found=
    for line in "${packageSets[@]}"; do
        read -r setName packages <<<"$line"
        [[ $setName == "$set" ]] || continue
        found=1
        for package in $packages; do
            if ! isPresent "$package" && [[ " ${missing[*]-} " != *" $package "* ]]; then
                missing+=("$package")
            fi
        done
    done
    [[ -n $found ]] || { echo "ensureTools: unknown tool set '$set'" >&2; exit 2; }
done

if (( ${#missing[@]} == 0 )); then
    echo "ensureTools: all present (${wanted[*]})"
    exit 0
fi

needI386=
if [[ " ${missing[*]} " == *":i386 "* ]] && ! dpkg --print-foreign-architectures 2>/dev/null | grep -qx i386; then
    needI386=1
fi

if (( EUID != 0 )); then
    command=
    [[ -n $needI386 ]] && command="sudo dpkg --add-architecture i386 && "
    command+="sudo apt-get update && sudo DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends ${missing[*]}"
    echo "ensureTools: missing ${missing[*]}; run:" >&2
    echo "$command"
    exit 1
fi

echo "ensureTools: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
[[ -n $needI386 ]] && dpkg --add-architecture i386
apt-get update
apt-get install -y --no-install-recommends "${missing[@]}"

stillMissing=()
for package in "${missing[@]}"; do
    isPresent "$package" || stillMissing+=("$package")
done
if (( ${#stillMissing[@]} )); then
    echo "ensureTools: still not working after install: ${stillMissing[*]}" >&2
    exit 1
fi
echo "ensureTools: installed ${missing[*]}"
