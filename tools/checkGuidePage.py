"""Opens the guide page in headless Chromium, as an author's browser would,
at a desk's width (1280 CSS pixels) and a phone's (420), and fails when, at
either width:
- the page scrolls sideways, or a block or table is wider than its box (an
  example block, a box's text, a table that scrolls inside itself);
- an internal link names no anchor of the page;
- any text of the page is smaller than the page's small text, the example
  blocks' (the smallest the page is made with);
- a picture does not load, is shown below 75 % of its size, or shows its
  text smaller than the page's small text. A picture's text size in its own pixels comes from its
  img's data-text-px (tools/guidePage.py takes it from the picture, where
  tools/drawGuidePictures.py wrote it); on screen it is that times the
  picture's scale;
- a paragraph holds a line beginning "- ", "* " or "1. ": a Markdown list
  that the converter left as text, since a list must follow a blank line;
- the command table ("The commands at a glance") does not have exactly one
  row for each command of COMMANDS (one name a line), each row's first cell
  being the name, and no other row;
- a main section does not end with its link back to the contents;
- anything is fetched from outside the file (the browser has no network:
  every name resolves to nothing, and every request is logged).
Prints, for each width, the page's height, the smallest scale of a picture
and the smallest size of a picture's text, and saves screenshots of the
top, the quick start and the sprite-sheet section at both widths.
Debian's chromium, driven by chromium-driver through python3-selenium, run
by Debian's own Python.
Usage: checkGuidePage.py PAGE.html SCREENSHOT_DIR COMMANDS
"""
import json
import os
import pathlib
import shutil
import sys
import tempfile

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

WIDTHS = (1280, 420)
HEIGHT = 900
SECTIONS = ("quick-start-a-walking-character", "sprite-sheets")
SMALLEST_SCALE = 0.75

MEASURE = """
const problems = [];
const root = document.documentElement;
// A phone widens its layout to the content, so the device's width counts too.
const room = Math.min(root.clientWidth, arguments[0]);
if (root.scrollWidth > room) {
    problems.push('the page scrolls sideways: ' + root.scrollWidth + ' CSS px of content in ' + room);
}
document.querySelectorAll('pre').forEach((block, k) => {
    if (block.scrollWidth > block.clientWidth) {
        problems.push('block ' + (k + 1) + ' is ' + block.scrollWidth + ' px wide in a block of ' +
                      block.clientWidth + ': ' + block.textContent.replace(/\\s+/g, ' ').slice(0, 60));
    }
});
document.querySelectorAll('table').forEach((table, k) => {
    if (table.scrollWidth > table.clientWidth) {
        problems.push('table ' + (k + 1) + ' is ' + table.scrollWidth + ' px wide in ' + table.clientWidth +
                      ' px: ' + table.textContent.replace(/\\s+/g, ' ').trim().slice(0, 60));
    }
});
// The page's small text: the example blocks' text, the smallest the page is
// made with; no other text of the page may be smaller.
const example = document.querySelector('pre code.language-example');
const smallText = example ? parseFloat(getComputedStyle(example).fontSize) : 0;
if (!example) problems.push('no example block to take the small text size from');
document.body.querySelectorAll('*').forEach(element => {
    const own = Array.from(element.childNodes).some(node => node.nodeType === 3 && node.textContent.trim());
    const size = parseFloat(getComputedStyle(element).fontSize);
    if (own && element.getClientRects().length && size < smallText - 1e-9) {
        problems.push("text of " + size + " px, below the example blocks' " + smallText + " px: " +
                      element.textContent.trim().slice(0, 40));
    }
});
// A list the converter left as text: a paragraph line that begins as a list item.
document.querySelectorAll('p').forEach(paragraph => {
    paragraph.textContent.split('\\n').slice(1).forEach(line => {
        if (/^\s*([-*]|\d+\.)\s/.test(line)) {
            problems.push('a list left as a paragraph: ' + line.trim().slice(0, 60));
        }
    });
});
// The command table: one row per command, named in full in its first cell.
const heading = document.getElementById('the-commands-at-a-glance');
let table = heading;
while (table && table.tagName !== 'TABLE') table = table.nextElementSibling;
if (!table) {
    problems.push('no command table after #the-commands-at-a-glance');
} else {
    const rows = Array.from(table.querySelectorAll('tbody tr')).map(row => row.cells[0].textContent.trim());
    const wanted = arguments[1];
    wanted.forEach(name => {
        const count = rows.filter(row => row === name).length;
        if (count !== 1) problems.push('the command table has ' + count + ' rows for ' + name);
    });
    rows.filter(row => !wanted.includes(row)).forEach(row => problems.push('the command table has a row for ' + row));
}
// Each main section after the contents ends with its link back to them.
const contents = document.getElementById('contents');
if (!contents) problems.push('no #contents for the sections to link back to');
const sections = Array.from(document.querySelectorAll('h2')).filter(
    h2 => contents && (contents.compareDocumentPosition(h2) & Node.DOCUMENT_POSITION_FOLLOWING));
sections.forEach((h2, k) => {
    let node = h2.nextElementSibling, back = false;
    while (node && node.tagName !== 'H2' && !(node.classList && node.classList.contains('version'))) {
        if (node.querySelector && node.querySelector('a[href="#contents"]')) back = true;
        node = node.nextElementSibling;
    }
    if (!back) problems.push('section "' + h2.textContent + '" has no link back to the contents');
});
const links = document.querySelectorAll('a[href]');
links.forEach(link => {
    const target = link.getAttribute('href');
    if (!target.startsWith('#')) { problems.push('a link out of the page: ' + target); return; }
    if (!document.getElementById(decodeURIComponent(target.slice(1)))) {
        problems.push('a link to no anchor: ' + target + ' (' + link.textContent + ')');
    }
});
const images = document.querySelectorAll('img');
let smallestScale = Infinity, smallestPictureText = Infinity;
images.forEach(image => {
    const name = image.alt.slice(0, 60);
    if (!image.complete || image.naturalWidth === 0) { problems.push('a picture did not load: ' + name); return; }
    if (image.getBoundingClientRect().right > room + 0.5) problems.push('a picture runs off the page: ' + name);
    const scale = image.getBoundingClientRect().width / image.naturalWidth;
    const textPx = parseFloat(image.dataset.textPx);
    smallestScale = Math.min(smallestScale, scale);
    if (scale < arguments[2] - 1e-9) {
        problems.push('a picture shown at ' + (100 * scale).toFixed(0) + ' % of its size: ' + name);
    }
    if (!(textPx > 0)) { problems.push('a picture without data-text-px: ' + name); return; }
    smallestPictureText = Math.min(smallestPictureText, textPx * scale);
    if (textPx * scale < smallText - 1e-9) {
        problems.push("a picture's text shown at " + (textPx * scale).toFixed(1) + " px, below the page's " +
                      smallText + ' px: ' + name);
    }
});
return {problems: problems, links: links.length, images: images.length, blocks: document.querySelectorAll('pre').length,
        height: root.scrollHeight, smallText: smallText, smallestScale: smallestScale,
        smallestPictureText: smallestPictureText};
"""


def fetched(driver, pageUrl):
    """What the page asked for since the last look, but the page itself and
    its embedded pictures."""
    urls = []
    for entry in driver.get_log("performance"):
        message = json.loads(entry["message"])["message"]
        if message["method"] == "Network.requestWillBeSent":
            url = message["params"]["request"]["url"]
            if url != pageUrl and not url.startswith("data:"):
                urls.append(url)
    return urls


def main():
    page, shots, commandsFile = sys.argv[1:4]
    with open(commandsFile, encoding="utf-8") as source:
        commands = source.read().split()
    pageUrl = pathlib.Path(os.path.abspath(page)).as_uri()
    os.makedirs(shots, exist_ok=True)
    profile = tempfile.mkdtemp(prefix="guidePageBrowser.")
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                     "--host-resolver-rules=MAP * ~NOTFOUND", "--no-first-run", "--disable-extensions",
                     "--disable-background-networking", "--disable-component-update", "--disable-sync",
                     "--user-data-dir=" + profile):
        options.add_argument(argument)
    options.set_capability("goog:loggingPrefs", {"performance": "ALL"})
    driver = webdriver.Chrome(service=Service(executable_path="/usr/bin/chromedriver"), options=options)
    problems = []
    try:
        driver.execute_cdp_cmd("Network.enable", {})
        driver.get("about:blank")
        driver.get_log("performance")  # what the browser's own pages asked for
        for width in WIDTHS:
            driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                "width": width, "height": HEIGHT, "deviceScaleFactor": 1, "mobile": width < 800})
            driver.get(pageUrl)
            driver.execute_script("return document.fonts.ready")
            found = driver.execute_script(MEASURE, width, commands, SMALLEST_SCALE)
            problems += ["at %d px: %s" % (width, problem) for problem in found["problems"]]
            driver.execute_script("window.scrollTo(0, 0)")
            driver.save_screenshot(os.path.join(shots, "%d-top.png" % width))
            for section in SECTIONS:
                if not driver.execute_script(
                        "const s = document.getElementById(arguments[0]); if (s) s.scrollIntoView(); return !!s", section):
                    problems.append("at %d px: no section #%s" % (width, section))
                driver.save_screenshot(os.path.join(shots, "%d-%s.png" % (width, section)))
            def figure(value, form):
                return "none" if value is None else form % value  # no picture to measure

            print("guide page at %d px: %d CSS px high, %d links, %d pictures, %d blocks; smallest picture scale "
                  "%s, smallest picture text %s, the page's small text %s" % (
                      width, found["height"], found["links"], found["images"], found["blocks"],
                      figure(found["smallestScale"] and 100 * found["smallestScale"], "%.0f %%"),
                      figure(found["smallestPictureText"], "%.1f px"), figure(found["smallText"], "%.1f px")))
            problems += ["at %d px: fetched from outside the file: %s" % (width, url) for url in fetched(driver, pageUrl)]
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)
    if problems:
        print("guide page: FAILED", file=sys.stderr)
        for problem in problems:
            print("  " + problem, file=sys.stderr)
        sys.exit(1)
    print("guide page: no sideways scroll, blocks and tables fit, every link has its anchor, every picture "
          "loads at %d %% of its size or more with its text no smaller than the page's, no list left as a "
          "paragraph, one command table row per command, every section links back to the contents, nothing "
          "fetched; screenshots in %s" % (100 * SMALLEST_SCALE, shots))


main()
