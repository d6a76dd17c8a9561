#!/usr/bin/env bash
# Turns the authors' guide (Markdown) into the one HTML page of the release
# zip: opened with a double-click in any browser, so its styles are inline,
# its pictures embedded (docs/pictures, made by `make pictures`), and it has
# no script and names no other file.
# The converter is Debian's Python-Markdown (package python3-markdown, which
# tools/ensureTools.sh installs), run by Debian's own Python, called by its
# path so that whatever Python comes first on PATH plays no part
# (tools/guidePage.py says what it does). The same input gives the same
# bytes. The page is written as XHTML, so that the release tier can check it
# with an XML parser (every element closed) as well as an HTML one.
# Usage: tools/makeGuideHtml.sh GUIDE.md OUT.html VERSION
set -euo pipefail

guide=${1:?usage: makeGuideHtml.sh GUIDE.md OUT.html VERSION}
out=${2:?output missing}
version=${3:?version missing}
python=/usr/bin/python3
tools=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

"$python" -c 'import markdown' 2>/dev/null || { echo "makeGuideHtml: Python-Markdown not found for $python (tools/ensureTools.sh installs python3-markdown)" >&2; exit 1; }
"$python" "$tools/guidePage.py" "$guide" "$out" "$version"
