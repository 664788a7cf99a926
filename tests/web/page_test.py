"""The page around the viewer in headless Chromium, in what takes no
measure of real time: the hint line, a page opened as a file, the site kept
offline by its service worker and updated at the next visit, and links to a
piece (?open=, #notes, #colour, the Link button).

    page_test.py SITE"""
import pathlib
import shutil
import sys
import tempfile
import time

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

sys.path.insert(0, str(pathlib.Path(__file__).parent))
import browser  # noqa: E402
from browser_test import Failures  # noqa: E402

FirstFrame = "return window.klangoscope.firstFrameMs !== null"
Message = "return document.getElementById('message').textContent"


def check_hint(check, driver):
    """One line below the picture gives the keys, whole down to a window 800
    pixels wide, and covers none of the picture."""
    for width in (1280, 800):
        driver.set_window_size(width, 800)
        time.sleep(0.3)
        hint, stage = driver.execute_script("""
            const hint = document.getElementById('hint'), box = id => document.getElementById(id).getBoundingClientRect();
            return [[box('hint').top, hint.scrollWidth <= hint.clientWidth, hint.textContent],
                    [box('stage').top, box('stage').bottom]];""")
        check("Enter" in hint[2] and "Escape" in hint[2] and hint[0] >= stage[1] and hint[1],
              f"at {width} pixels the hint line lies whole below the picture ({hint[0]:.0f} >= {stage[1]:.0f})")
    driver.set_window_size(1280, 800)


Spoken = "return [...document.querySelectorAll('#spoken p')].map(p => p.textContent)"

# Keys, and what the live region says last after each.
SpokenSteps = [
    ([], "Load music file"),
    ([Keys.DOWN], "Note presentation"),
    (["n"], "Error: No note file defined"),
    ([" "], "Note presentation"),
    (["l"], "./"),
    (["e"], "ELISE.MUS"),
    ([Keys.ENTER], "Load music file"),
    (["c"], "Color presentation started"),
    ([Keys.ESCAPE], "Color presentation ended. Color presentation"),
]


def check_spoken(check, driver, address):
    """The canvas has a label, and a hidden live region says what the screen
    says after each step; the loaded file is told by its title."""
    driver.get(address)
    browser.wait_for(driver, FirstFrame, what="the first frame")
    label = driver.find_element(By.ID, "screen").get_attribute("aria-label")
    check(bool(label) and "Klangoscope" in label, f"the canvas is labelled: {label!r}")
    for keys, says in SpokenSteps:
        time.sleep(0.5)  # a pop-up takes no key typed during its bell
        for key in keys:
            ActionChains(driver).send_keys(key).perform()
        try:
            said = browser.wait_for(driver, f"const said = {Spoken[7:]}; return said.at(-1) === {says!r} && said",
                                    timeout_s=3, what=says)
        except AssertionError:
            said = driver.execute_script(Spoken)
        check(said and said[-1] == says, f"after {keys or 'the start'} the region says {said[-2:]!r}")
        if keys == [Keys.ENTER]:
            check("ELISE.MUS \u2014 Klangoscope" in said, "the loaded file is told")


def check_file_page(check, driver, site):
    """Opened as a file, the page says that it must be served, and how."""
    driver.get((site / "index.html").as_uri())
    text = browser.wait_for(driver, "const p = document.getElementById('unserved');"
                                    "return !p.hidden && p.textContent", what="the message")
    check("bash scripts/web.sh" in text and "http" in text, f"from file:// the page says: {' '.join(text.split())}")


def check_offline(check, driver, site):
    """After a first visit the site loads with its server gone; a changed
    site is taken at the visit after the one that finds it."""
    with browser.served(site) as address:
        driver.get(address)
        browser.wait_for(driver, FirstFrame, what="the first frame")
        browser.wait_for(driver, "return navigator.serviceWorker.controller !== null", what="the service worker")
        version = (site / "sw.js").read_text()
        (site / "index.html").write_text((site / "index.html").read_text().replace(
            "<title>Klangoscope</title>", "<title>Klangoscope</title><meta name='changed'>"))
        (site / "sw.js").write_text(version.replace("const Version = '", "const Version = 'changed-"))
        driver.refresh()
        browser.wait_for(driver, FirstFrame, what="the first frame")
        old = driver.execute_script("return !document.querySelector('meta[name=changed]')")
        browser.wait_for(driver, "return caches.keys().then(names => names.some(n => n.includes('changed')) &&"
                                 " names.length === 1)", what="the new version's cache")
        driver.refresh()
        browser.wait_for(driver, FirstFrame, what="the first frame")
        new = driver.execute_script("return !!document.querySelector('meta[name=changed]')")
        check(old and new, f"({old}, {new}) a changed site is taken at the next visit, the old version's cache is gone")
    driver.refresh()
    browser.wait_for(driver, FirstFrame, what="the first frame offline")
    width, height, _ = browser.canvas(driver)
    names = driver.execute_script("return window.klangoscope.module.FS.readdir('.')")
    check((width, height) == (720, 400) and "ELISE.MUS" in names,
          f"with the server gone, a reload shows the title and menu ({width}x{height}) and has the samples")


def check_links(check, driver, site):
    """?open= loads a sample or any fetchable file as if opened, and refuses
    with a message what is not a note file; #notes starts the presentation at
    the first key; the Link button gives the loaded sample's link."""
    (site / "THREE.MUS").write_bytes(bytes([3, 11, 0]))
    (site / "OWN.MUS").write_bytes(bytes([3, 11, 0, 100, 0]))
    with browser.served(site) as address:
        for query, expect in [("?open=OWN.MUS", "title:OWN.MUS"),
                              ("?open=THREE.MUS", "not a note file: shorter than one 5-byte record"),
                              ("?open=klangoscope.svg", "not a .MUS note file, nor a MIDI"),
                              ("?open=NONE.MUS", "could not be fetched"),
                              ("?open=ftp://example.invalid/A.MUS", "only http and https")]:
            driver.get(address + query)
            browser.wait_for(driver, FirstFrame, what="the first frame")
            if expect.startswith("title:"):
                got = browser.wait_for(driver, f"return document.title.startsWith('{expect[6:]}') && document.title",
                                       what=expect)
            else:
                got = browser.wait_for(driver, Message, what=f"a message on {query}")
            check(expect[6:] in got if expect.startswith("title:") else expect in got, f"{query}: {got!r}")

        driver.get(address + "?open=samples/ELISE.MUS#notes")
        browser.wait_for(driver, "return document.title.startsWith('ELISE.MUS')", what="ELISE.MUS to load")
        kept = "ELISE.MUS" not in driver.execute_script(
            "return [...document.querySelectorAll('#own-list li')].map(li => li.firstChild.textContent.trim())")
        ActionChains(driver).send_keys(" ").perform()
        browser.wait_for(driver, "return window.klangoscope.speakerChanges.some(c => c.divisor > 0)",
                         what="the note presentation")
        width, height, _ = browser.canvas(driver)
        check(kept and (width, height) == (640, 480),
              f"#notes: the first key starts the note presentation ({width}x{height}); a linked sample is not kept")
        ActionChains(driver).send_keys(" ").perform()
        browser.wait_for(driver, "return window.klangoscope.speakerChanges.at(-1).divisor === 0", what="the end")

        driver.find_element(By.ID, "link").click()
        message = browser.wait_for(driver, Message, what="the link")
        link = message.split()[-1]
        check(link == address + "?open=samples/ELISE.MUS", f"the Link button gives {link}")


def main():
    site = pathlib.Path(sys.argv[1]).resolve()
    failures = Failures()
    check = failures.check
    with tempfile.TemporaryDirectory() as scratch:
        copy = pathlib.Path(scratch) / "site"
        shutil.copytree(site, copy)
        with browser.served(copy) as address, browser.chromium(1280, 800) as driver:
            driver.get(address)
            browser.wait_for(driver, FirstFrame, what="the first frame")
            check_hint(check, driver)
            check_spoken(check, driver, address)
            check_links(check, driver, copy)
        with browser.chromium() as driver:
            check_file_page(check, driver, copy)
            check_offline(check, driver, copy)
    print(f"page: {failures.passed} passed, {failures.count} failed", flush=True)
    return 1 if failures.count else 0


if __name__ == "__main__":
    sys.exit(main())
