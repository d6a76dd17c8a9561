#!/usr/bin/env bash
# Checks what the release zip holds, as an author gets it:
# - exactly Halvox.dll (the one in dist/), "Authors guide.html", LICENSE.txt
#   and CHANGELOG.txt;
# - the guide page passes xmllint as HTML and as XML without a single
#   message, uses no script and no other file, names every command of
#   tests/standin/commandNames.h, and has as many tables, headings,
#   preformatted blocks and pictures as docs/authors-guide.md has tables,
#   headings, fenced blocks and picture lines (a converter without its
#   extensions leaves them as text); the guide has no bullet list right
#   after a numbered list or the other way round (the converter joins
#   them into one); each picture is embedded (a PNG or GIF
#   data URI) and has its alternative text; opened in headless Chromium at
#   1280 and 420 CSS pixels it never scrolls sideways, its blocks and tables
#   fit, every internal link has its anchor, every picture loads at 75 % of
#   its size or more with its text no smaller than the page's small text, no
#   Markdown list is left as a paragraph, the command table has one row for
#   each command of tests/standin/commandNames.h and no other, every main
#   section links back to the contents, and nothing is fetched
#   (tools/checkGuidePage.py; screenshots in build/guideScreenshots);
# - LICENSE.txt is LICENSE with Windows line ends;
# - CHANGELOG.txt is plain Windows text (CRLF, lines of at most 78
#   characters, no Markdown marks, no maintainers' part) and starts with this
#   version's entry; a released version's has its date, no "(unreleased)" and no
#   placeholder "to be written" left (tools/versionState.sh).
# Usage: tools/checkReleaseZip.sh [ZIP]   (default dist/Halvox-<version>.zip)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
version=$(head -n 1 VERSION)
state=$(bash tools/versionState.sh)
zipFile=${1:-dist/Halvox-$version.zip}
xmllint=/usr/bin/xmllint
guideSource=docs/authors-guide.md

[[ -f $zipFile ]] || { echo "zip: $zipFile not built" >&2; exit 1; }
[[ -x $xmllint ]] || { echo "zip: $xmllint not found (tools/ensureTools.sh installs libxml2-utils)" >&2; exit 1; }
[[ -x /usr/bin/chromium && -x /usr/bin/chromedriver ]] || { echo "zip: chromium or chromedriver not found (tools/ensureTools.sh installs chromium, chromium-driver and python3-selenium)" >&2; exit 1; }

problems=()
problem() { problems+=("$*"); }

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
unzip -q "$zipFile" -d "$unpacked"

members=$(cd "$unpacked" && LC_ALL=C find . -type f -printf '%P\n' | LC_ALL=C sort)
expected=$(printf '%s\n' "Authors guide.html" CHANGELOG.txt Halvox.dll LICENSE.txt)
[[ $members == "$expected" ]] || problem "members are [$(tr '\n' '|' <<<"$members")], expected [$(tr '\n' '|' <<<"$expected")]"

if [[ -f $unpacked/Halvox.dll && -f dist/Halvox.dll ]]; then
    cmp -s "$unpacked/Halvox.dll" dist/Halvox.dll || problem "Halvox.dll differs from dist/Halvox.dll"
fi

# --- The guide page
page="$unpacked/Authors guide.html"
if [[ -f $page ]]; then
    htmlMessages=$("$xmllint" --html --noout "$page" 2>&1) || problem "xmllint --html failed"
    [[ -z $htmlMessages ]] || problem "xmllint --html: $htmlMessages"
    xmlMessages=$("$xmllint" --noout "$page" 2>&1) || problem "xmllint (XML) failed"
    [[ -z $xmlMessages ]] || problem "xmllint (XML): $xmlMessages"

    grep -q "<title>Halvox $version: authors' guide</title>" "$page" || problem "the page's title does not name version $version"
    # Self-contained: no script, no style sheet or picture from a file, no link out.
    for pattern in '<script' '<link' '<iframe' '<object' '@import' 'url('; do
        grep -qiF -- "$pattern" "$page" && problem "the page holds '$pattern'"
    done
    # Pictures only embedded, each with its alternative text.
    sources=$({ grep -oiE 'src="[^"]{0,22}' "$page" || true; } | sort -u)
    others=$(grep -vE '^src="data:image/(png|gif);base64,$' <<<"$sources" || true)
    [[ -z $others ]] || problem "the page takes something from a source other than an embedded PNG or GIF: $(head -n 1 <<<"$others")"
    images=$({ grep -oiE '<img [^>]*>' "$page" || true; })
    if [[ -n $images ]]; then
        noAlt=$(grep -viE 'alt="[^"]+"' <<<"$images" | head -n 1 | cut -c1-80 || true)
        [[ -z $noAlt ]] || problem "a picture without alternative text: $noAlt"
    fi
    grep -oiE 'href="[^"]*"' "$page" | grep -qviE '^href="#' && problem "the page links out of itself: $(grep -oiE 'href="[^"#][^"]*"' "$page" | head -n 1)"

    # Every command; -w keeps "hvx_next_frame" from matching inside a longer name.
    commands=$({ grep -oE '"hvx_[a-z_]+"' tests/standin/commandNames.h || true; } | tr -d '"')
    [[ -n $commands ]] || problem "no command names found in tests/standin/commandNames.h"
    for name in $commands; do
        grep -qw -- "$name" "$page" || problem "the page does not name $name"
    done

    # Markdown that came out as text instead of elements.
    grep -qF '```' "$page" && problem "the page holds a fence marker: a block was not converted"
    grep -qE '^\|.*\|$' "$page" && problem "the page holds a table row as text: a table was not converted"
    # Counts against the guide's source, outside its fenced blocks.
    read -r sourceTables sourceHeadings sourceBlocks sourcePictures < <(awk '
        /^[[:space:]]*```/ { inside = !inside; if (inside) blocks++; next }
        inside { next }
        /^\|[-|: ]+\|[[:space:]]*$/ { tables++ }
        /^#+ / { headings++ }
        /^!\[[^]]+\]\(pictures\/[a-z0-9-]+\.(png|gif)\)/ { pictures++ }
        END { print tables + 0, headings + 0, blocks + 0, pictures + 0 }' "$guideSource")
    # A bullet list right after a numbered list (or the other way round),
    # with only blank lines between, is one list to the converter: the
    # bullets come out numbered.
    joined=$(awk '
        /^[[:space:]]*```/ { inside = !inside; last = ""; next }
        inside { next }
        /^$/ { next }
        /^[0-9]+\. / { if (last == "bullet") print NR": "$0; last = "number"; next }
        /^[-*] / { if (last == "number") print NR": "$0; last = "bullet"; next }
        /^[^ ]/ { last = "" }' "$guideSource" | head -n 1)
    [[ -z $joined ]] || problem "$guideSource: a list right after a list of the other kind, which the converter joins to it: line $joined"
    countIn() { { grep -oE -- "$1" "$page" || true; } | wc -l; }
    pageTables=$(countIn '<table>')
    pageHeadings=$(countIn '<h[1-6][ >]')
    pageBlocks=$(countIn '<pre>')
    pagePictures=$(countIn 'src="data:image/(png|gif);base64,[A-Za-z0-9+/=]+"')
    (( sourcePictures > 0 )) || problem "no picture lines found in $guideSource"
    [[ $pageTables == "$sourceTables" ]] || problem "$pageTables tables in the page, $sourceTables in $guideSource"
    [[ $pageHeadings == "$sourceHeadings" ]] || problem "$pageHeadings headings in the page, $sourceHeadings in $guideSource"
    [[ $pageBlocks == "$sourceBlocks" ]] || problem "$pageBlocks preformatted blocks in the page, $sourceBlocks fenced blocks in $guideSource"
    [[ $pagePictures == "$sourcePictures" ]] || problem "$pagePictures embedded pictures in the page, $sourcePictures picture lines in $guideSource"

    browserLog=$(mktemp)
    commandList=$(mktemp)
    printf '%s\n' $commands >"$commandList"
    if /usr/bin/python3 tools/checkGuidePage.py "$page" build/guideScreenshots "$commandList" >"$browserLog" 2>&1; then
        browserSummary=$(tail -n 1 "$browserLog")
        browserFigures=$(grep '^guide page at' "$browserLog" || true)
    else
        problem "in the browser: $(cat "$browserLog")"
    fi
    rm -f "$browserLog" "$commandList"
else
    problem "no 'Authors guide.html'"
fi

# --- Windows text: every line ends in CR LF.
isWindowsText() { ! LC_ALL=C grep -qv $'\r$' "$1" && [[ $(tail -c 1 "$1" | od -An -c | tr -d ' ') == '\n' ]]; }

if [[ -f $unpacked/LICENSE.txt ]]; then
    cmp -s "$unpacked/LICENSE.txt" <(sed -e 's/\r$//' -e 's/$/\r/' LICENSE) || problem "LICENSE.txt is not LICENSE with CRLF line ends"
fi

changes="$unpacked/CHANGELOG.txt"
if [[ -f $changes ]]; then
    isWindowsText "$changes" || problem "CHANGELOG.txt: not every line ends in CRLF"
    long=$(tr -d '\r' <"$changes" | awk 'length > 78 { print NR": "length" characters" }' | head -n 3)
    [[ -z $long ]] || problem "CHANGELOG.txt: lines over 78 characters: $long"
    marks=('`' '**' '###' 'For maintainers')
    [[ $state == released ]] && marks+=('(unreleased)' 'to be written')
    for mark in "${marks[@]}"; do
        grep -qiF -- "$mark" "$changes" && problem "CHANGELOG.txt holds '$mark'"
    done
    firstEntry=$(tr -d '\r' <"$changes" | grep -m 1 -E '^Halvox [0-9]' || true)
    expectedEntry="Halvox $version (unreleased)"
    [[ $state == released ]] && expectedEntry="Halvox $version ($(bash tools/versionState.sh --date))"
    [[ $state == missing ]] && problem "CHANGELOG.md has no heading '## $version (YYYY-MM-DD)' or '## $version (unreleased)'"
    [[ $firstEntry == "$expectedEntry" ]] || problem "CHANGELOG.txt starts with '${firstEntry:-no entry}', expected '$expectedEntry'"
fi

if (( ${#problems[@]} )); then
    echo "zip: $zipFile FAILED:" >&2
    printf '  %s\n' "${problems[@]}" >&2
    exit 1
fi
echo "zip: $zipFile: 4 members; guide page valid (xmllint HTML and XML), self-contained, names $(wc -w <<<"$commands") commands, $pageTables tables, $pageHeadings headings, $pageBlocks blocks, $pagePictures pictures; CHANGELOG.txt plain Windows text from version $version ($state)"
echo "zip: ${browserSummary:-}"
if [[ -n ${browserFigures:-} ]]; then echo "$browserFigures"; fi
