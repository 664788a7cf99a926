"""The page around the viewer in headless Chromium, in what takes no
measure of real time: the hint line, a page opened as a file, the site kept
offline by its service worker and updated at the next visit, links to a
piece (?open=, #notes, #colour, the Link button), the page on a phone, what
axe-core finds, what the page makes the browser wait for, a host that does
not know the program's type or lacks it, and a presentation saved as a video.

    page_test.py SITE AXE_JS"""
import json
import pathlib
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.parse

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

        # A click as the first thing done starts it as a key does (in a page
        # loaded anew: the same address would only move to its fragment).
        driver.get("about:blank")
        driver.get(address + "?open=samples/ELISE.MUS#notes")
        browser.wait_for(driver, "return document.title.startsWith('ELISE.MUS')", what="ELISE.MUS to load")
        x, y = browser.cell_point(driver, 22, 3)  # beside every window
        screen = driver.find_element(By.ID, "screen")
        box = screen.rect  # the offset is from the element's middle
        ActionChains(driver).move_to_element_with_offset(
            screen, int(x - box["x"] - box["width"] / 2), int(y - box["y"] - box["height"] / 2)).click().perform()
        check_linked_show_runs(check, driver, "#notes after a click", "Note presentation started")
        ActionChains(driver).send_keys(" ").perform()
        browser.wait_for(driver, "return window.klangoscope.speakerChanges.at(-1).divisor === 0", what="the end")


def check_linked_show_runs(check, driver, how, says):
    """The presentation a link names runs: in graphics, sounding, and told."""
    try:
        browser.wait_for(driver, "return window.klangoscope.speakerChanges.filter(c => c.divisor > 0).length >= 3",
                         what=f"three tones of {how}")
    except AssertionError:
        pass
    tones = driver.execute_script("return window.klangoscope.speakerChanges.filter(c => c.divisor > 0).length")
    width, height, _ = browser.canvas(driver)
    said = driver.execute_script(Spoken)
    check(tones >= 3 and (width, height) == (640, 480) and says in said,
          f"{how}: the presentation runs ({tones} tones, {width}x{height}, the region says {said[-2:]!r})")


def check_link_edges(check, driver, address):
    """What ?open= is given may be malformed, very long, or on a server that
    does not answer: each is told, in a message of a few lines."""
    long_name = "A" * 200000 + ".MUS"
    for query, expect in [("?open=bad%E0%A4%A.MUS", "was not opened: its name has a %"),
                          (f"?open={long_name}", "could not be fetched (")]:
        driver.get(address + query)
        browser.wait_for(driver, FirstFrame, what="the first frame")
        got = browser.wait_for(driver, f"const m = {Message[7:]}; return !m.startsWith('Fetching') && m",
                               what=f"a message on {query[:40]}")
        check(expect in got and len(got) < 300, f"{query[:40]}…: {got!r}")
    # A server that takes the request and never answers.
    with socket.socket() as silent:
        silent.bind(("127.0.0.1", 0))
        silent.listen(4)
        target = f"http://127.0.0.1:{silent.getsockname()[1]}/SLOW.MUS"
        driver.get(address + "?open=" + urllib.parse.quote(target, safe=""))
        browser.wait_for(driver, FirstFrame, what="the first frame")
        got = browser.wait_for(driver, Message, what="a message while it fetches")
        check(got.startswith("Fetching") and "SLOW.MUS" in got, f"a slow server: {got!r}")
        got = browser.wait_for(driver, f"const m = {Message[7:]}; return m.includes('could not be fetched') && m",
                               timeout_s=40, what="the time limit")
        check("no answer within" in got, f"a server that never answers: {got!r}")


def check_phone(check, site, address):
    """On a phone: a tap as the first thing done starts a linked
    presentation; every control is at least 44x44 CSS pixels; the hint gives
    the taps, whole; a long message wraps inside the screen's width."""
    (site / "OWN.MUS").write_bytes(bytes([3, 11, 0, 100, 0]))
    with browser.chromium(390, 844) as driver:
        browser.phone(driver)
        driver.get(address + "?open=samples/ELISE.MUS#colour")
        browser.wait_for(driver, "return document.title.startsWith('ELISE.MUS')", what="ELISE.MUS to load")
        x, y = browser.cell_point(driver, 22, 3)  # beside every window
        browser.touch(driver, "touchStart", [(x, y)])
        browser.touch(driver, "touchEnd", [])
        check_linked_show_runs(check, driver, "#colour after a tap", "Color presentation started")

        driver.get(address + "?open=OWN.MUS")
        browser.wait_for(driver, "return !document.getElementById('own').hidden", what="the toggle of your files")
        controls = driver.execute_script("""
            return [...document.querySelectorAll('button, summary, a, input')].filter(e => e.offsetParent)
                .map(e => [e.textContent.trim(), e.getBoundingClientRect().width, e.getBoundingClientRect().height]);""")
        small = [c for c in controls if c[1] < 44 or c[2] < 44]
        check(controls and not small, f"every control is at least 44x44: {small or controls}")
        hint = driver.execute_script("""
            const hint = document.getElementById('hint');
            return [hint.innerText, hint.scrollWidth <= hint.clientWidth, hint.getBoundingClientRect().right];""")
        check("tap" in hint[0] and "long press" in hint[0] and "Alt+Enter" not in hint[0] and hint[1]
              and hint[2] <= 390, f"the hint gives the taps, whole: {hint}")

        driver.get(address + "?open=" + "B" * 3000 + ".MUS")
        browser.wait_for(driver, f"const m = {Message[7:]}; return m.includes('could not be fetched')",
                         what="the message")
        box = driver.execute_script("""
            return [document.documentElement.scrollWidth, innerWidth,
                    document.getElementById('message').getBoundingClientRect().right];""")
        check(box[0] <= box[1] and box[2] <= box[1], f"a long message wraps within the width: {box}")


def check_axe(check, driver, axe, address):
    """axe-core finds nothing on the page: running, ended, and on a phone."""
    def findings(on, where):
        on.execute_script(axe)
        found = on.execute_async_script("""
            const done = arguments[arguments.length - 1];
            axe.run(document).then(r => done(r.violations.map(v => [v.id, v.nodes.map(n => n.target.join(' '))])),
                                   e => done([['axe failed', [String(e)]]]));""")
        check(not found, f"axe-core finds nothing {where}: {json.dumps(found)}")

    driver.set_window_size(1280, 800)
    driver.get(address)
    browser.wait_for(driver, FirstFrame, what="the first frame")
    findings(driver, "on the running page")
    ActionChains(driver).send_keys(Keys.ESCAPE).perform()
    browser.wait_for(driver, "return window.klangoscope.ended === 0", what="the end")
    findings(driver, "on the ended page")
    with browser.chromium(390, 844) as phone:
        browser.phone(phone)
        phone.get(address)
        browser.wait_for(phone, FirstFrame, what="the first frame")
        findings(phone, "on a phone")


def check_loading(check, site):
    """The page is drawn before its program runs, and says what it is."""
    page = (site / "index.html").read_text()
    scripts = [tag for tag in page.split("<script")[1:] if "klangoscope.js" in tag.split(">")[0]]
    check(len(scripts) == 1 and (" defer" in scripts[0].split(">")[0] or 'type="module"' in scripts[0].split(">")[0]),
          "klangoscope.js is loaded with defer or as a module, blocking nothing")
    check('<meta name="description" content="' in page, "the page has a description")


def check_plain_host(check, driver, site):
    """A host that does not know the program's type (.wasm as plain bytes)
    still runs it; one that lacks the program has the page say so."""
    with browser.served(site, types={".wasm": "application/octet-stream"}) as address:
        driver.get(address)
        browser.wait_for(driver, FirstFrame, what="the first frame from a host that does not know .wasm")
    with tempfile.TemporaryDirectory() as scratch:
        for name in ("index.html", "klangoscope.js"):
            shutil.copy(site / name, scratch)
        with browser.served(scratch) as address:
            driver.get(address)
            told = browser.wait_for(driver, "const p = document.querySelector('#ended p');"
                                            "return !document.getElementById('ended').hidden && p.textContent",
                                    what="the page's word on the missing program")
    check("fault" in told and "klangoscope.wasm" in told, f"without its program the page says: {told}")


def check_video(check, driver, address):
    """Save video records the next presentation from the picture and the sound
    until it is stopped, and offers it as a WebM file that decodes, as long as
    the run it holds."""
    downloads = pathlib.Path(tempfile.mkdtemp(prefix="klangoscope-downloads-"))
    driver.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": str(downloads)})
    driver.get(address + "?open=samples/ELISE.MUS")
    browser.wait_for(driver, "return document.title.startsWith('ELISE.MUS')", what="ELISE.MUS to load")
    button = driver.find_element(By.ID, "save-video")
    check(button.is_displayed(), "a Save video button")
    button.click()
    check(button.get_attribute("aria-pressed") == "true", "Save video waits for the next presentation")
    ActionChains(driver).send_keys("n").perform()
    browser.wait_for(driver, "return document.getElementById('save-video').textContent.startsWith('Recording')",
                     what="the recording to start")
    time.sleep(3)
    ActionChains(driver).send_keys(" ").perform()
    ms = browser.wait_for(driver, "return window.klangoscope.recorded && window.klangoscope.recorded.ms",
                          what="the recording")
    saved = downloads / "ELISE.webm"
    end = time.monotonic() + 10  # until Chromium has renamed the whole download into place
    while not saved.exists() and time.monotonic() < end:
        time.sleep(0.1)
    check(saved.exists(), f"the video is offered as {saved.name}: {sorted(p.name for p in downloads.iterdir())}")
    if saved.exists():
        probe = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "stream=codec_type", "-of", "csv=p=0",
                                str(saved)], capture_output=True, text=True)
        decoded = subprocess.run(["ffmpeg", "-v", "error", "-i", str(saved), "-f", "null", "-"],
                                 capture_output=True, text=True)
        times = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "packet=pts_time,duration_time",
                                "-of", "csv=p=0", str(saved)], capture_output=True, text=True).stdout.split()
        ends = [float(p) + float(d) for p, d in (t.split(",") for t in times) if p != "N/A" and d != "N/A"]
        length = max(ends, default=0)
        check(sorted(probe.stdout.split()) == ["audio", "video"] and decoded.returncode == 0 and not decoded.stderr,
              f"the recording decodes, with a picture and its sound: {probe.stdout.split()} {decoded.stderr[:200]!r}")
        loudness = subprocess.run(["ffmpeg", "-i", str(saved), "-map", "0:a", "-af", "volumedetect", "-f", "null", "-"],
                                  capture_output=True, text=True).stderr
        peak = [float(line.split()[-2]) for line in loudness.splitlines() if "max_volume" in line]
        check(peak and peak[0] > -30, f"the recording holds the tones: peak {peak} dB")
        check(abs(length - ms / 1000) < 0.4, f"the recording lasts {length:.2f} s, the run {ms / 1000:.2f} s")
        check(button.text == "Save video" and button.get_attribute("aria-pressed") == "false",
              "the button is back once the video is saved")
    shutil.rmtree(downloads, ignore_errors=True)


def main():
    site = pathlib.Path(sys.argv[1]).resolve()
    axe = pathlib.Path(sys.argv[2]).read_text()
    failures = Failures()
    check = failures.check
    check_loading(check, site)
    with tempfile.TemporaryDirectory() as scratch:
        copy = pathlib.Path(scratch) / "site"
        shutil.copytree(site, copy)
        with browser.served(copy) as address, browser.chromium(1280, 800) as driver:
            driver.get(address)
            browser.wait_for(driver, FirstFrame, what="the first frame")
            check_hint(check, driver)
            check_spoken(check, driver, address)
            check_links(check, driver, copy)
            check_link_edges(check, driver, address)
            check_axe(check, driver, axe, address)
            check_phone(check, copy, address)
            check_video(check, driver, address)
        with browser.chromium() as driver:
            check_plain_host(check, driver, copy)
            check_file_page(check, driver, copy)
            check_offline(check, driver, copy)
    print(f"page: {failures.passed} passed, {failures.count} failed", flush=True)
    return 1 if failures.count else 0


if __name__ == "__main__":
    sys.exit(main())
