#!/usr/bin/env bash
# Turns the authors' guide (Markdown) into the one HTML page of the release
# zip: opened with a double-click in any browser, so its styles are inline,
# and it has no script and names no other file.
# The converter is Debian's Python-Markdown (package python3-markdown, which
# tools/ensureTools.sh installs), called by its path so that whatever Python
# comes first on PATH plays no part. Its "tables" and "fenced_code"
# extensions give the guide's tables and example blocks; the same input gives
# the same bytes. The page is written as XHTML, so that the release tier can
# check it with an XML parser (every element closed) as well as an HTML one.
# Usage: tools/makeGuideHtml.sh GUIDE.md OUT.html VERSION
set -euo pipefail

guide=${1:?usage: makeGuideHtml.sh GUIDE.md OUT.html VERSION}
out=${2:?output missing}
version=${3:?version missing}
converter=/usr/bin/markdown_py

[[ -x $converter ]] || { echo "makeGuideHtml: $converter not found (tools/ensureTools.sh installs python3-markdown)" >&2; exit 1; }

body=$(mktemp)
trap 'rm -f "$body"' EXIT
"$converter" -q -e utf-8 -o xhtml -x tables -x fenced_code "$guide" >"$body"

{
    cat <<EOF
<!DOCTYPE html>
<html xmlns="http://www.w3.org/1999/xhtml" lang="en" xml:lang="en">
<head>
<meta charset="utf-8" />
<meta name="viewport" content="width=device-width, initial-scale=1" />
<title>Halvox $version: authors' guide</title>
<style>
body { font-family: Segoe UI, Helvetica, Arial, sans-serif; line-height: 1.5;
       color: #1b1b1b; background: #ffffff; max-width: 52em; margin: 2em auto; padding: 0 1em; }
h1 { font-size: 1.9em; border-bottom: 2px solid #4a6fa5; padding-bottom: 0.2em; }
h2 { font-size: 1.45em; margin-top: 2em; border-bottom: 1px solid #c8d3e3; padding-bottom: 0.1em; }
h3 { font-size: 1.15em; margin-top: 1.6em; }
code { font-family: Consolas, Menlo, monospace; font-size: 0.95em; background: #eef1f6; padding: 0 0.2em; }
pre { background: #f4f6fa; border-left: 4px solid #4a6fa5; padding: 0.6em 0.9em; overflow-x: auto; }
pre code { background: none; padding: 0; }
table { border-collapse: collapse; margin: 1em 0; }
th, td { border: 1px solid #c8d3e3; padding: 0.3em 0.6em; text-align: left; vertical-align: top; }
th { background: #eef1f6; }
p.version { margin-top: 3em; color: #5a5a5a; font-size: 0.9em; }
</style>
</head>
<body>
EOF
    cat "$body"
    cat <<EOF
<p class="version">Halvox $version</p>
</body>
</html>
EOF
} >"$out"
