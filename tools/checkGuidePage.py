"""Opens the guide page in headless Chromium, as an author's browser would,
at a desk's width (1280 CSS pixels) and a phone's (420), and fails when:
- the page scrolls sideways;
- at 1280, an example block's content is wider than the block;
- an internal link names no anchor of the page;
- a picture does not load;
- anything is fetched from outside the file (the browser has no network:
  every name resolves to nothing, and every request is logged).
Saves screenshots of the top and of the sprite-sheet section at both widths.
Debian's chromium, driven by chromium-driver through python3-selenium, run
by Debian's own Python.
Usage: checkGuidePage.py PAGE.html SCREENSHOT_DIR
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
SECTION = "sprite-sheets"

MEASURE = """
const problems = [];
const root = document.documentElement;
// A phone widens its layout to the content, so the device's width counts too.
const room = Math.min(root.clientWidth, arguments[1]);
if (root.scrollWidth > room) {
    problems.push('the page scrolls sideways: ' + root.scrollWidth + ' CSS px of content in ' + room);
}
if (arguments[0]) {
    document.querySelectorAll('pre').forEach((block, k) => {
        if (block.scrollWidth > block.clientWidth) {
            problems.push('example block ' + (k + 1) + ' is ' + block.scrollWidth + ' px wide in a block of ' +
                          block.clientWidth + ': ' + block.textContent.slice(0, 60));
        }
    });
}
const links = document.querySelectorAll('a[href]');
links.forEach(link => {
    const target = link.getAttribute('href');
    if (!target.startsWith('#')) { problems.push('a link out of the page: ' + target); return; }
    if (!document.getElementById(decodeURIComponent(target.slice(1)))) {
        problems.push('a link to no anchor: ' + target + ' (' + link.textContent + ')');
    }
});
const images = document.querySelectorAll('img');
images.forEach(image => {
    if (!image.complete || image.naturalWidth === 0) problems.push('a picture did not load: ' + image.alt.slice(0, 60));
    if (image.getBoundingClientRect().right > room + 0.5) problems.push('a picture runs off the page: ' + image.alt.slice(0, 60));
});
return {problems: problems, links: links.length, images: images.length, blocks: document.querySelectorAll('pre').length,
        height: root.scrollHeight};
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
    page, shots = sys.argv[1:3]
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
            found = driver.execute_script(MEASURE, width == 1280, width)
            problems += ["at %d px: %s" % (width, problem) for problem in found["problems"]]
            driver.execute_script("window.scrollTo(0, 0)")
            driver.save_screenshot(os.path.join(shots, "%d-top.png" % width))
            if not driver.execute_script(
                    "const s = document.getElementById(arguments[0]); if (s) s.scrollIntoView(); return !!s", SECTION):
                problems.append("at %d px: no section #%s" % (width, SECTION))
            driver.save_screenshot(os.path.join(shots, "%d-%s.png" % (width, SECTION)))
            print("guide page at %d px: %d CSS px high, %d links, %d pictures, %d example blocks" % (
                width, found["height"], found["links"], found["images"], found["blocks"]))
            problems += ["at %d px: fetched from outside the file: %s" % (width, url) for url in fetched(driver, pageUrl)]
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)
    if problems:
        print("guide page: FAILED", file=sys.stderr)
        for problem in problems:
            print("  " + problem, file=sys.stderr)
        sys.exit(1)
    print("guide page: no sideways scroll, example blocks fit at 1280, every link has its anchor, "
          "every picture loads, nothing fetched; screenshots in " + shots)


main()
