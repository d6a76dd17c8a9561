"""The authors' guide (Markdown) as the one HTML page of the release zip.

Run by tools/makeGuideHtml.sh with Debian's own Python and its
python3-markdown, so that whatever Python comes first on PATH plays no part.
Usage: guidePage.py GUIDE.md OUT.html VERSION

- "tables", "fenced_code" and "toc" give the tables, the example blocks, an
  anchor on every heading and the table of contents, which goes where the
  guide has the line <!-- contents -->.
- Each line of an example block becomes one line box of its own, the result
  after "->" an unbreakable-looking unit that moves under its command when
  the line does not fit and then wraps inside itself: no example line needs
  scrolling, at any width.
- Command names in tables may break after their underscores, on a narrow
  screen only.
- Every picture the guide names (pictures/NAME.png or NAME.gif beside the
  guide) is embedded as a data URI, so the page stays one file that opens
  offline. Each picture carries the size of its text in its own pixels
  ("halvox-text-px=N", which tools/drawGuidePictures.py writes into it); the
  img gets it as data-text-px, so that the browser check can tell how large
  that text is shown.
- The contents get the anchor "contents", and each main section after them
  ends with a link back to it.
The same input gives the same bytes.
"""
import base64
import html
import os
import re
import sys

import markdown

STYLE = """
body { font-family: Segoe UI, Helvetica, Arial, sans-serif; line-height: 1.5;
       color: #1b1b1b; background: #ffffff; max-width: 56em; margin: 2em auto; padding: 0 1em; }
h1 { font-size: 1.9em; border-bottom: 2px solid #4a6fa5; padding-bottom: 0.2em; }
h2 { font-size: 1.5em; margin-top: 2.2em; border-bottom: 1px solid #c8d3e3; padding-bottom: 0.1em; }
h3 { font-size: 1.2em; margin-top: 1.8em; color: #23446f; }
h4 { font-size: 1.02em; margin-top: 1.6em; color: #23446f; text-transform: uppercase; letter-spacing: 0.04em; }
h1, h2, h3, h4 { overflow-wrap: anywhere; }
strong { font-weight: 600; }
code { font-family: Consolas, Menlo, monospace; font-size: 0.92em; background: #eef1f6; padding: 0 0.2em; }
pre { background: #f4f6fa; border-left: 4px solid #4a6fa5; padding: 0.6em 0.9em; overflow-x: auto; }
pre code { background: none; padding: 0; font-size: 0.88em; }
pre .step { display: block; white-space: pre-wrap; padding-left: 2ch; text-indent: -2ch; }
pre .result { display: inline-block; white-space: pre-wrap; text-indent: 0; max-width: 100%; color: #1d5a2e; }
pre .box { color: #8a1c1c; }
pre code:not(.language-example) { white-space: pre-wrap; overflow-wrap: anywhere; }
table { border-collapse: collapse; margin: 1em 0; display: block; overflow-x: auto; max-width: 100%; }
th, td { border: 1px solid #c8d3e3; padding: 0.3em 0.6em; text-align: left; vertical-align: top; }
p.back { margin-top: 1.5em; font-size: 0.9em; }
th { background: #eef1f6; }
td code { white-space: nowrap; }
@media (max-width: 40em) { td code { white-space: normal; } td code .part { display: inline-block; }
                           th, td { padding: 0.3em 0.35em; } }
.toc ul { margin: 0.2em 0; padding-left: 1.4em; }
.toc > ul { columns: 2 22em; }
.toc li { break-inside: avoid; }
img { max-width: 100%; height: auto; image-rendering: pixelated; }
p.version { margin-top: 3em; color: #5a5a5a; font-size: 0.9em; }
"""


# Where the contents go: a comment, which a Markdown view of the guide (as a
# repository page shows it) leaves out.
CONTENTS = "<!-- contents -->"


def exampleLines(match):
    """One example block, each line a line box of its own."""
    code = html.unescape(match.group(1))
    steps = []
    for line in code.rstrip("\n").split("\n"):
        if line.lstrip().startswith("|"):
            steps.append('<span class="step box">%s</span>' % html.escape(line, quote=False))
            continue
        command, arrow, result = line.partition("->")
        if arrow:
            steps.append('<span class="step">%s<span class="result">-&gt;%s</span></span>'
                         % (html.escape(command, quote=False), html.escape(result, quote=False)))
        else:
            steps.append('<span class="step">%s</span>' % html.escape(line, quote=False))
    return '<pre><code class="language-example">%s</code></pre>' % "".join(steps)


def breakableNames(match):
    """A command name in a table cell, in pieces that a narrow table may put
    on separate lines after an underscore (and nowhere else); copied, it is
    the name as it was."""
    parts = re.findall(r"[^_]+_?|_", match.group(1))
    return "<code>%s</code>" % "".join('<span class="part">%s</span>' % part for part in parts)


TEXT_SIZE = re.compile(rb"halvox-text-px=(\d+)")


def embedPicture(guideDir, match):
    name = match.group(1)
    path = os.path.join(guideDir, "pictures", name)
    kind = re.fullmatch(r"[a-z0-9-]+\.(png|gif)", name)
    if not kind or not os.path.isfile(path):
        sys.exit("guidePage: the guide names pictures/%s, which is not there" % name)
    with open(path, "rb") as picture:
        content = picture.read()
    textSize = TEXT_SIZE.search(content)
    if not textSize:
        sys.exit("guidePage: pictures/%s does not say the size of its text (make pictures draws it)" % name)
    data = base64.b64encode(content).decode("ascii")
    return 'src="data:image/%s;base64,%s" data-text-px="%s"' % (kind.group(1), data, textSize.group(1).decode("ascii"))


def backLinks(body):
    """A link back to the contents at the end of every main section after
    them: before each later h2, and at the end of the page."""
    start = body.index('id="contents"')
    back = '<p class="back"><a href="#contents">Back to contents</a></p>\n'
    head, tail = body[:start], body[start:]
    sections = tail.split("<h2")
    return head + sections[0] + "".join(
        ("<h2" + section) if k == 0 else (back + "<h2" + section)
        for k, section in enumerate(sections[1:])) + back


def main():
    guide, out, version = sys.argv[1:4]
    with open(guide, encoding="utf-8") as source:
        text = source.read()
    converter = markdown.Markdown(
        output_format="xhtml",
        extensions=["tables", "fenced_code", "toc"],
        extension_configs={"toc": {"toc_depth": "2-3"}},
    )
    body = converter.convert(text)
    if body.count(CONTENTS) != 1:
        sys.exit("guidePage: the guide must hold the line %s once, where the contents go" % CONTENTS)
    body = body.replace(CONTENTS, '<p id="contents"><strong>Contents</strong></p>\n' + converter.toc)
    body = backLinks(body)
    body = re.sub(r'<pre><code class="language-example">(.*?)</code></pre>', exampleLines, body, flags=re.S)
    body = re.sub(r"<td>.*?</td>", lambda cell: re.sub(r"<code>(hvx_[a-z_]+)</code>", breakableNames, cell.group(0)), body)
    guideDir = os.path.dirname(os.path.abspath(guide))
    body = re.sub(r'src="pictures/([^"]*)"', lambda match: embedPicture(guideDir, match), body)
    page = """<!DOCTYPE html>
<html xmlns="http://www.w3.org/1999/xhtml" lang="en" xml:lang="en">
<head>
<meta charset="utf-8" />
<meta name="viewport" content="width=device-width, initial-scale=1" />
<title>Halvox %s: authors' guide</title>
<style>%s</style>
</head>
<body>
%s
<p class="version">Halvox %s</p>
</body>
</html>
""" % (version, STYLE, body, version)
    with open(out, "w", encoding="utf-8", newline="\n") as target:
        target.write(page)


main()
