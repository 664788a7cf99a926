"""The browser build's sound in headless Chromium when the page is held up:
its main thread frozen, then its audio context suspended, each for a while in
a note presentation (every tone out of silence back in step soon after, and
nothing heard after the presentation is stopped), and with the page's clock
running fast against the audio context's (tones still heard as long after the
machine made them). Timed, apart from browser_test.py so that the two run side
by side.

    timing_test.py SITE WEB_REFERENCE OUTDIR"""
import pathlib
import sys
import time

from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

sys.path.insert(0, str(pathlib.Path(__file__).parent))
import browser  # noqa: E402
from browser_test import (Failures, Silent, Tones, onsets, press, probe_piece, reference_run,  # noqa: E402
                          tones_heard, wait_silent)

ClockDrift = 1.005        # the page's clock against the audio context's, in the drift run
DriftToleranceMs = 1.0    # how far apart the latencies of tones out of silence may lie there
StallS = 2.0            # how long the page or its sound is held up in the stall runs
SettleMs = 1000         # after a stall, edges are back in step by then...
InStepMs = 10.0         # ...this close to where the undisturbed lead puts them
EndHeardMs = 30.0       # no sound of a stopped presentation is heard later than this


def stall_piece():
    """Short tones, each pitch twice, so that every other onset comes out of
    silence and can be placed: long enough to outlast a stall."""
    pitches = [(3, 11), (3, 3), (3, 7), (4, 1)] * 8
    return b"".join(bytes([octave, note, 0]) + (150).to_bytes(2, "little")
                    for octave, note in pitches for _ in range(2))


def check_drift(check, address, work, timeline):
    """A page whose clock runs fast against the audio context's: every tone that
    comes out of a silence is still heard as long after the machine made it."""
    with browser.chromium() as driver:
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": f"""
            const realNow = performance.now.bind(performance);
            performance.now = () => realNow() * {ClockDrift};
            const realStamp = AudioContext.prototype.getOutputTimestamp;
            AudioContext.prototype.getOutputTimestamp = function() {{
              const stamp = realStamp.call(this);
              return {{contextTime: stamp.contextTime, performanceTime: stamp.performanceTime * {ClockDrift}}};
            }};"""})
        driver.get(address)
        browser.wait_for(driver, "return window.klangoscope.firstFrameMs !== null", what="the first frame")
        driver.find_element(By.ID, "open-file").send_keys(str(work / "PROBE.MUS"))
        browser.wait_for(driver, "return document.title.startsWith('PROBE.MUS')", what="PROBE.MUS to load")
        press(driver, Keys.HOME)  # lets sound play before the first tone
        browser.wait_for(driver, "return window.klangoscope.audio.context.state === 'running'", what="sound")
        press(driver, "n")
        browser.wait_for(driver, f"return {Tones}.length >= {len(timeline)} && {Silent}",
                         timeout_s=15, what="the note presentation to end")
        heard = tones_heard(driver)
    latencies = [c["heardMs"] - c["atUs"] / 1000 for k, c in enumerate(heard)
                 if k == 0 or heard[k - 1]["divisor"] == c["divisor"]]
    check(len(latencies) > 1 and max(latencies) - min(latencies) <= DriftToleranceMs,
          f"with the page's clock {ClockDrift} times the context's, tones out of silence are heard "
          + ", ".join(f"{v:.1f}" for v in latencies) + " ms after the machine made them")


def page_minus_context_s(driver):
    """The page's clock less the audio context's, as the context pairs them."""
    return driver.execute_script("""
        const stamp = window.klangoscope.audio.context.getOutputTimestamp();
        return stamp.performanceTime / 1000 - stamp.contextTime;""")


# Two ways the sound is held up while the program runs on: the page frozen
# (its audio clock stops with it), and the audio context suspended.
Stalls = {
    "a frozen page": (lambda d: d.execute_cdp_cmd("Page.setWebLifecycleState", {"state": "frozen"}),
                      lambda d: d.execute_cdp_cmd("Page.setWebLifecycleState", {"state": "active"})),
    "a suspended audio context": (lambda d: d.execute_script("window.klangoscope.audio.context.suspend()"),
                                  lambda d: d.execute_script("window.klangoscope.audio.context.resume()")),
}


def check_stall(check, driver, what, hold, release):
    """A note presentation held up for StallS: a second after it is let go,
    every tone out of silence is heard where the undisturbed lead puts it, and
    once a key has stopped it, nothing of it is heard past EndHeardMs."""
    driver.execute_script("window.tapBlocks = []")
    before = driver.execute_script("return window.klangoscope.speakerChanges.length")
    press(driver, "n")
    browser.wait_for(driver, f"return window.klangoscope.speakerChanges.slice({before}).length >= 4",
                     what="the first tones")
    offset_before = page_minus_context_s(driver)
    hold(driver)
    time.sleep(StallS)
    release(driver)
    released_ms = driver.execute_script("return performance.now()")
    time.sleep(SettleMs / 1000 + 1.0)
    press(driver, Keys.ESCAPE)
    wait_silent(driver)
    time.sleep(1.0)  # what would still be heard of it comes within this
    offset_after = page_minus_context_s(driver)
    changes = driver.execute_script("return window.klangoscope.speakerChanges")[before:]
    rate, first, samples = browser.tapped(driver)
    # Onsets on the page's clock, by the pairing of the clocks before and after.
    heard = [(first + k) / rate for k in onsets(rate, samples)]
    tones = [c for c in changes if c["divisor"] > 0]
    lead_ms = (heard[0] + offset_before) * 1000 - tones[0]["atUs"] / 1000 if heard else float("nan")
    late = [c for k, c in enumerate(tones) if k > 0 and tones[k - 1]["divisor"] == c["divisor"]
            and c["atUs"] / 1000 >= released_ms + SettleMs]
    offs = [min((abs((h + offset_after) * 1000 - (c["atUs"] / 1000 + lead_ms)) for h in heard), default=1e9)
            for c in late]
    check(bool(late) and max(offs) <= InStepMs,
          f"after {what}, tones out of silence are heard " + ", ".join(f"{v:.1f}" for v in offs)
          + f" ms from their place (lead {lead_ms:.1f} ms)")
    end_ms = changes[-1]["atUs"] / 1000 + lead_ms
    loud = [k for k, v in enumerate(samples) if v != 0]
    last_ms = ((first + loud[-1]) / rate + offset_after) * 1000 if loud else float("nan")
    check(loud and last_ms - end_ms <= EndHeardMs,
          f"after {what}, the stopped presentation is last heard {last_ms - end_ms:.1f} ms after its end")


def main():
    failures = Failures()
    check = failures.check
    with reference_run(sys.argv) as (site, _, _, work, _, timeline):
        (work / "PROBE.MUS").write_bytes(probe_piece())
        (work / "STALL.MUS").write_bytes(stall_piece())
        with browser.served(site) as address:
            with browser.chromium() as driver:
                driver.get(address)
                browser.wait_for(driver, "return window.klangoscope.firstFrameMs !== null", what="the first frame")
                browser.install_tap(driver)
                driver.find_element(By.ID, "open-file").send_keys(str(work / "STALL.MUS"))
                browser.wait_for(driver, "return document.title.startsWith('STALL.MUS')", what="STALL.MUS to load")
                press(driver, Keys.HOME)  # lets sound play
                browser.wait_for(driver, "return window.klangoscope.audio.context.state === 'running'", what="sound")
                for what, (hold, release) in Stalls.items():
                    check_stall(check, driver, what, hold, release)
                errors = [e for e in driver.get_log("browser") if e["level"] == "SEVERE"]
                check(not errors, f"the console shows no errors: {errors}")
            check_drift(check, address, work, timeline)
    print(f"timing: {failures.passed} passed, {failures.count} failed", flush=True)
    return 1 if failures.count else 0


if __name__ == "__main__":
    sys.exit(main())
