"""The browser build's figures, in headless Chromium: the size of the .wasm and
the .js (raw and gzip), the time from navigation to the first title frame
against a minimal Emscripten page of ours that shows one frame (minimal/
beside the site, bench/minimal_web.cc), loaded in turn, with what the first
frame waits for (the .js, the .wasm fetched and compiled as it streams in),
the tab's main-thread CPU over a stretch
idle in the menu and one of a note presentation (DevTools' Performance.getMetrics,
against a blank page in the same browser), and the sound's latency from the
machine's change to the moment the context's output plays it.

    /usr/bin/python3 bench/web_figures.py [SITE, default build-web/site] [seconds, default 10]
"""
import gzip
import pathlib
import statistics
import sys
import time

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "tests" / "web"))
import browser  # noqa: E402

Loads = 15  # navigations of each page timed to the first frame


def cpu_percent(driver, seconds):
    busy, start = browser.task_seconds(driver), time.monotonic()
    time.sleep(seconds)
    return 100 * (browser.task_seconds(driver) - busy) / (time.monotonic() - start)


def first_frame(driver, address, frame_ms):
    """The first frame, DOMContentLoaded and the ends of the .js's and the
    .wasm's fetches, in ms from navigation; and what else was fetched before
    the first frame."""
    driver.get(address)
    browser.wait_for(driver, f"return {frame_ms} != null", what="the first frame")
    return driver.execute_script(f"""
        const frame = {frame_ms};
        const loaded = performance.getEntriesByType('navigation')[0].domContentLoadedEventEnd;
        const fetched = performance.getEntriesByType('resource');
        const end = suffix => Math.max(0, ...fetched.filter(e => e.name.endsWith(suffix)).map(e => e.responseEnd));
        const others = fetched.filter(e => e.startTime < frame && !/\\.(js|wasm)$/.test(e.name))
                              .map(e => e.name.split('/').pop());
        return [frame, loaded, end('.js'), end('.wasm'), others];""")


def main():
    site = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build-web/site")
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 10.0
    for name in ("klangoscope.wasm", "klangoscope.js"):
        raw = (site / name).read_bytes()
        packed = len(gzip.compress(raw, 9))
        print(f"{name}: {len(raw)} bytes, gzip -9 {packed} bytes ({100 * packed / len(raw):.0f} %)")

    minimal = site.parent / "minimal"
    with browser.served(site.parent) as root, browser.chromium() as driver:
        ours, peer = [], []
        for _ in range(Loads):
            ours.append(first_frame(driver, root + site.name + "/", "window.klangoscope.firstFrameMs"))
            peer.append(first_frame(driver, root + minimal.name + "/", "window.firstFrameMs"))
        for name, runs in (("Klangoscope", ours), ("the minimal page", peer)):
            med = [statistics.median(t[k] for t in runs) for k in range(4)]
            print(f"{name}: navigation to the first frame median {med[0]:.1f} ms (worst {max(t[0] for t in runs):.0f}"
                  f" of {Loads}); DOMContentLoaded {med[1]:.1f} ms, .js fetched {med[2]:.1f} ms, "
                  f".wasm fetched {med[3]:.1f} ms")
        ratio = statistics.median(t[0] for t in ours) / statistics.median(t[0] for t in peer)
        others = sorted({name for t in ours for name in t[4]})
        print(f"first frame: {ratio:.2f} times the minimal page's (goal 1.5); fetched before it besides the "
              f".js and the .wasm: {', '.join(others) or 'nothing'}")
    with browser.served(site) as address, browser.chromium() as driver:
        driver.execute_cdp_cmd("Performance.enable", {})
        driver.get(address)
        browser.wait_for(driver, "return window.klangoscope.firstFrameMs !== null", what="the first frame")

        time.sleep(1)
        idle = cpu_percent(driver, seconds)
        ActionChains(driver).send_keys("l").perform()
        time.sleep(0.3)
        for key in ("l", Keys.ENTER):  # the pick list's L is LONGPAGE.MUS, 62 s
            ActionChains(driver).send_keys(key).perform()
            time.sleep(0.3)
        browser.wait_for(driver, "return document.title.startsWith('LONGPAGE.MUS')", what="LONGPAGE.MUS to load")
        ActionChains(driver).send_keys("n").perform()
        time.sleep(1)
        playing = cpu_percent(driver, seconds)
        changes = driver.execute_script("return window.klangoscope.speakerChanges")
        late = driver.execute_script("return window.klangoscope.lateMs")
        device = driver.execute_script(
            "const c = window.klangoscope.audio.context; return (c.baseLatency + c.outputLatency) * 1000")

        driver.get("about:blank")
        time.sleep(1)
        blank = cpu_percent(driver, seconds)
    print(f"main-thread CPU over {seconds:.0f} s: idle in the menu {idle:.2f} %, note presentation {playing:.2f} % "
          f"(goals 1 % and 5 %); a blank page {blank:.2f} %: {idle / blank:.1f} and {playing / blank:.1f} times")
    latencies = [c["heardMs"] - c["atUs"] / 1000 for c in changes if c["divisor"] > 0]
    print(f"sound latency over {len(latencies)} tones: median {statistics.median(latencies):.1f} ms, "
          f"worst {max(latencies):.1f} ms (goal 50 ms), of which the device's output {device:.1f} ms; "
          f"{late:.1f} ms of sound came too late to play")


if __name__ == "__main__":
    main()
