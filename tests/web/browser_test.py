"""The browser build in headless Chromium, driven with keys as a person would,
against the frames and the timeline the native program makes of the same run
(web_reference): the title and menu, a staff page, the centred square, the
menu again, the sound's pitches and onsets, the files the user adds (kept
across a reload), a drop on the menu, and Quit.

    browser_test.py SITE WEB_REFERENCE OUTDIR

Screenshots of the page go to OUTDIR, to be looked at."""
import base64
import contextlib
import pathlib
import random
import shutil
import subprocess
import sys
import tempfile
import time

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

sys.path.insert(0, str(pathlib.Path(__file__).parent))
import browser  # noqa: E402

TimerHz = 1193182
PitchTolerance = 0.001  # of the frequency
OnsetToleranceMs = 2.0
LatencyLimitMs = 50.0
ProbeToneMs = 400       # each tone's record
StaffTone = 2           # the staff page is compared while this tone sounds
StepLevel = 0.25        # the synth's output for a speaker at +1
QuietMs = 5             # a stretch this long without sound ends a tone
EdgeMarginMs = 5        # pitches are measured this far inside a tone


def probe_piece():
    """Four pitches, each played twice: a tone runs straight into the next, and
    a repeated one is set apart by a short silence, so half the onsets come
    out of silence and half are changes of pitch."""
    records = [(3, 11), (3, 11), (3, 3), (3, 3), (3, 7), (3, 7), (4, 1), (4, 1)]
    return b"".join(bytes([octave, note, 0]) + ProbeToneMs.to_bytes(2, "little") for octave, note in records)


ProbeTones = len(probe_piece()) // 5


class Failures:
    def __init__(self):
        self.count = self.passed = 0

    def check(self, ok, what):
        print(("ok   " if ok else "FAIL ") + what, flush=True)
        self.count += not ok
        self.passed += bool(ok)


def reference(site, reference_binary, work):
    """The native program's frames and tone timeline for the same keys, in the
    same directory: the samples and the probe."""
    directory = work / "music"
    shutil.copytree(site / "samples", directory)
    (directory / "index.txt").unlink()
    (directory / "PROBE.MUS").write_bytes(probe_piece())
    frames = work / "reference"
    subprocess.run([str(reference_binary), str(directory), str(frames)], check=True, timeout=120)
    tones = [tuple(map(int, line.split())) for line in (frames / "tones.txt").read_text().splitlines()]
    return frames, tones


def shows(driver, frames, name):
    width, height, pixels = browser.canvas(driver)
    return pixels == (frames / f"{name}.rgba").read_bytes(), (width, height)


def wait_shows(driver, frames, name, timeout_s=5.0):
    end = time.monotonic() + timeout_s
    while True:
        same, size = shows(driver, frames, name)
        if same or time.monotonic() > end:
            return same, size
        time.sleep(0.05)


def press(driver, *keys):
    for key in keys:
        ActionChains(driver).send_keys(key).perform()
        time.sleep(0.15)


# The page's record of the speaker: the tones it was given, and whether it is silent now.
Tones = "window.klangoscope.speakerChanges.filter(c => c.divisor > 0)"
Silent = "window.klangoscope.speakerChanges.at(-1).divisor === 0"


def tones_heard(driver):
    return driver.execute_script(f"return {Tones}")


def wait_tones(driver, count, what):
    browser.wait_for(driver, f"return {Tones}.length >= {count}", what=what)


def wait_silent(driver):
    browser.wait_for(driver, f"return {Silent}", what="the note presentation to end")


def onsets(rate, samples):
    """Where sound starts out of silence: the middle of the first step, as a
    sample position."""
    loud, quiet = StepLevel * 0.5, StepLevel * 0.15  # quiet: above the steps' ringing
    found, quiet_run, armed = [], 0, True  # the tap begins in silence
    for k, v in enumerate(samples):
        if abs(v) < quiet:
            quiet_run += 1
            armed = armed or quiet_run >= rate * QuietMs // 1000
        else:
            quiet_run = 0
        if armed and abs(v) >= loud and k > 0:
            before = abs(samples[k - 1])
            found.append(k - 1 + (loud - before) / (abs(v) - before))
            armed = False
    return found


def frequency(rate, samples, start, end):
    """The square wave's frequency between two sample positions, from its
    rising zero crossings found to a fraction of a sample."""
    crossings = [k + samples[k] / (samples[k] - samples[k + 1])
                 for k in range(max(0, int(start)), min(len(samples) - 1, int(end)))
                 if samples[k] < 0 <= samples[k + 1]]
    if len(crossings) < 2:
        return 0.0
    return (len(crossings) - 1) * rate / (crossings[-1] - crossings[0])


def check_sound(check, rate, samples, timeline):
    """Every tone's pitch, and the onset of every tone that starts out of
    silence (the first, and each repeat), against the machine's timeline from
    the first onset on."""
    heard = onsets(rate, samples)
    out_of_silence = [k for k, (_, divisor) in enumerate(timeline) if k == 0 or timeline[k - 1][1] == divisor]
    check(len(heard) == len(out_of_silence),
          f"the tap hears {len(heard)} onsets out of silence, the machine made {len(out_of_silence)}")
    if not heard:
        return
    expected = [heard[0] + at_us * rate / 1e6 for at_us, _ in timeline]
    for k in out_of_silence:
        off_ms = min((abs(h - expected[k]) for h in heard), default=1e9) * 1000 / rate
        check(off_ms <= OnsetToleranceMs, f"tone {k + 1} starts {off_ms:.3f} ms from the machine's timeline")
    margin = rate * EdgeMarginMs / 1000
    last = max(k for k, v in enumerate(samples) if v != 0)
    for k, (_, divisor) in enumerate(timeline):
        end = expected[k + 1] - rate * (QuietMs + 10) / 1000 if k + 1 < len(timeline) else last
        hz, want = frequency(rate, samples, expected[k] + margin, end - margin), TimerHz / divisor
        check(abs(hz - want) <= want * PitchTolerance, f"tone {k + 1}: {hz:.3f} Hz, want {want:.3f} Hz")


# Window sizes and device-pixel ratios the view is compared at.
ViewSizes = [(1280, 800, 1), (1920, 1080, 1), (800, 600, 1), (1024, 768, 1.5), (900, 700, 2)]


def check_view(check, driver, reference_binary, frames, out, work):
    """At each window size and device-pixel ratio, the view holds, byte for
    byte, the title and menu as the desktop's scaler puts them on a window of
    the view's size in device pixels."""
    for width, height, ratio in ViewSizes:
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                               {"width": width, "height": height, "deviceScaleFactor": ratio, "mobile": False})
        end = time.monotonic() + 5
        while True:
            size = driver.execute_script("return window.klangoscope.viewSize")
            wanted = work / "view.rgba"
            subprocess.run([str(reference_binary), "scale", str(frames / "menu.rgba"), "720", "400",
                            str(size[0]), str(size[1]), str(wanted)], check=True)
            shown_width, shown_height, pixels = browser.canvas(driver, "view")
            same = [shown_width, shown_height] == size and pixels == wanted.read_bytes()
            if same or time.monotonic() > end:
                break
            time.sleep(0.1)
        check(same, f"at {width}x{height}, {ratio} device pixels a pixel, the view ({shown_width}x{shown_height}) "
                    "is the desktop's scaling of the menu byte for byte")
        if ratio == 1:
            driver.save_screenshot(str(out / f"view-{width}x{height}.png"))
    driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})


def drop_file(driver, name, data):
    """The file dropped on the page as a person drops one."""
    driver.execute_script("""
        const bytes = Uint8Array.from(atob(arguments[1]), c => c.charCodeAt(0));
        const data = new DataTransfer();
        data.items.add(new File([bytes], arguments[0]));
        const stage = document.getElementById('stage');
        for (const type of ['dragover', 'drop'])
          stage.dispatchEvent(new DragEvent(type, {dataTransfer: data, bubbles: true, cancelable: true}));
        """, name, base64.b64encode(data).decode())


# Files the loader refuses, how each is given to the page, and its reason.
Refused = [
    ("EMPTY.MUS", b"", "open", "not a note file: shorter than one 5-byte record"),
    ("THREE.MUS", bytes([3, 11, 0]), "drop", "not a note file: shorter than one 5-byte record"),
    ("LONG.MUS", bytes(10923 * 5), "open", "10923 records; the viewer loads at most 10922"),
    ("X.MUS", random.Random(23).randbytes(1 << 20), "drop", "209715 records; the viewer loads at most 10922"),
]


def page_files(driver):
    """The files in the program's folder, and those the page lists as kept."""
    return driver.execute_script("""
        return [window.klangoscope.module.FS.readdir('.'),
                [...document.querySelectorAll('#own-list li')].map(li => li.firstChild.textContent.trim())];""")


def check_refused(check, driver, work, loaded):
    """Each refused file, opened or dropped: the page says why in the loader's
    words, the piece loaded before stays, and the file is neither kept nor
    handed to the program."""
    for name, data, how, says in Refused:
        driver.execute_script("document.getElementById('message').textContent = ''")
        if how == "open":
            (work / name).write_bytes(data)
            driver.find_element(By.ID, "open-file").send_keys(str(work / name))
        else:
            drop_file(driver, name, data)
        message = browser.wait_for(driver, "return document.getElementById('message').textContent",
                                   what=f"a message on {name}")
        folder, kept = page_files(driver)
        check(says in message and name in message and driver.title.startswith(loaded)
              and name not in folder and name not in kept,
              f"{name} ({how}) is refused: {message!r}, {driver.title!r} still loaded, not kept")


MidiFixture = pathlib.Path(__file__).parents[1] / "mus" / "fixtures" / "start-with-middle-c.mid"
MidiTaken = 'track 3 "Solo-Right"'


def check_imports(check, driver, work):
    """A MIDI file, opened or dropped, is imported in memory: the title says
    what was taken, and it is not kept. One the import refuses, and MusicXML,
    which the page cannot read, are told in a message, the piece loaded
    before left loaded."""
    midi = MidiFixture.read_bytes()
    (work / "tune.mid").write_bytes(midi)
    driver.find_element(By.ID, "open-file").send_keys(str(work / "tune.mid"))
    title = f"tune.mid ({MidiTaken}) \u2014 Klangoscope"
    got = browser.wait_for(driver, f"return document.title === {title!r} || document.title",
                           what="tune.mid to be imported")
    check(got is True, f"a MIDI file opened with the Open button is imported: {driver.title!r}")
    drop_file(driver, "SONG.MID", midi)
    got = browser.wait_for(driver, f"return document.title.startsWith('SONG.MID ({MidiTaken})') || document.title",
                           what="SONG.MID to be imported")
    check(got is True, f"a MIDI file dropped on the menu is imported: {driver.title!r}")
    for name, data, says in [("cut.mid", midi[:14], "not a readable MIDI file: cut short"),
                             ("score.musicxml", b"<?xml version='1.0'?><score-partwise/>",
                              "MusicXML opens in the desktop program or in mus")]:
        driver.execute_script("document.getElementById('message').textContent = ''")
        drop_file(driver, name, data)
        message = browser.wait_for(driver, "return document.getElementById('message').textContent",
                                   what=f"a message on {name}")
        check(f"{name} was not opened: {says}" in message and driver.title.startswith("SONG.MID"),
              f"{name} is refused: {message!r}, {driver.title!r} still loaded")
    folder, kept = page_files(driver)
    check(not {"tune.mid", "SONG.MID"} & (set(folder) | set(kept)), f"imports are not kept: {folder}, {kept}")


BusyMs = 200  # the main thread held up for this long in the first tone


def check_busy_page(check, driver):
    """The page's main thread held up in the first tone of a presentation, as a
    slow first frame at a cold start holds it: no sound comes too late to play."""
    late_before = driver.execute_script("return window.klangoscope.lateMs")
    before = driver.execute_script("return window.klangoscope.speakerChanges.length")
    press(driver, "n")
    browser.wait_for(driver, f"return window.klangoscope.speakerChanges.length > {before}", what="the first tone")
    driver.execute_script(f"const end = performance.now() + {BusyMs}; while (performance.now() < end);")
    time.sleep(0.3)
    press(driver, Keys.ESCAPE)
    wait_silent(driver)
    late = driver.execute_script("return window.klangoscope.lateMs") - late_before
    check(late == 0, f"a page held up for {BusyMs} ms in a tone loses {late:.2f} ms of its sound")


@contextlib.contextmanager
def reference_run(argv):
    """A browser test's start: the site, the native reference program and the
    screenshots' folder from its arguments, and a scratch folder that holds the
    native program's frames and timeline, gone when the test ends."""
    site, reference_binary, out = (pathlib.Path(a).resolve() for a in argv[1:4])
    out.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory() as scratch:
        work = pathlib.Path(scratch)
        frames, timeline = reference(site, reference_binary, work)
        yield site, reference_binary, out, work, frames, timeline


def main():
    failures = Failures()
    check = failures.check
    with reference_run(sys.argv) as (site, reference_binary, out, work, frames, timeline):
        check(len(timeline) == ProbeTones, f"the native run plays the probe's {ProbeTones} tones: {timeline}")
        (work / "PROBE.MUS").write_bytes(probe_piece())
        (work / "DROP.MUS").write_bytes(probe_piece()[:5])
        with browser.served(site) as address, browser.chromium() as driver:
            driver.get(address)
            browser.wait_for(driver, "return window.klangoscope.firstFrameMs !== null", what="the first frame")
            same, size = wait_shows(driver, frames, "menu")
            check(same, f"the canvas ({size[0]}x{size[1]}) shows the native title and menu byte for byte")
            check(driver.find_element(By.ID, "notice").is_displayed(),
                  "before a key or a click the page says: press a key or click for sound")
            driver.save_screenshot(str(out / "1-menu.png"))
            check_view(check, driver, reference_binary, frames, out, work)

            ActionChains(driver).key_down(Keys.ALT).send_keys(Keys.ENTER).key_up(Keys.ALT).perform()
            full = browser.wait_for(driver, "return document.fullscreenElement && document.fullscreenElement.id",
                                    what="fullscreen")
            time.sleep(0.3)
            same, _ = shows(driver, frames, "menu")
            check(full == "stage" and same, "Alt+Enter fills the screen with the picture, and the menu never sees it")
            ActionChains(driver).key_down(Keys.ALT).send_keys(Keys.ENTER).key_up(Keys.ALT).perform()
            browser.wait_for(driver, "return document.fullscreenElement === null", what="the end of fullscreen")

            # The Open button's file input, then a drop on the menu: each loads its file.
            driver.find_element(By.ID, "open-file").send_keys(str(work / "PROBE.MUS"))
            browser.wait_for(driver, "return document.title.startsWith('PROBE.MUS')", what="PROBE.MUS to load")
            check(True, "a file opened with the Open button loads: " + driver.title)
            drop_file(driver, "DROP.MUS", (work / "DROP.MUS").read_bytes())
            browser.wait_for(driver, "return document.title.startsWith('DROP.MUS')", what="DROP.MUS to load")
            check(True, "a file dropped on the menu loads: " + driver.title)
            check_refused(check, driver, work, "DROP.MUS")
            check_imports(check, driver, work)

            driver.refresh()
            browser.wait_for(driver, "return window.klangoscope.firstFrameMs !== null", what="the first frame")
            # The kept files come into the folder as the program starts.
            kept = browser.wait_for(driver, "const names = window.klangoscope.module.FS.readdir('.');"
                                            "return names.includes('DROP.MUS') && names", timeout_s=5,
                                    what="the kept files")
            check({"PROBE.MUS", "DROP.MUS"} <= set(kept) and not {name for name, *_ in Refused} & set(kept),
                  f"after a reload the added files are still there, the refused ones not: {kept}")
            check(driver.title == "Klangoscope", f"a reload starts with nothing loaded: {driver.title!r}")
            same, _ = wait_shows(driver, frames, "menu")
            check(same, "after the reload the canvas shows the title and menu again")

            browser.install_tap(driver)
            # Home and Enter on the first entry: "./" at the top of the music
            # folder (a "../" there would lead into the runtime's own files).
            press(driver, "l", Keys.HOME, Keys.ENTER, "p", Keys.ENTER)
            browser.wait_for(driver, "return document.title.startsWith('PROBE.MUS')", what="PROBE.MUS to load")
            check(not driver.find_element(By.ID, "notice").is_displayed(), "the first key lets sound play")
            # The staff page is looked at in a first presentation and the sound
            # heard in a second, with nothing read from the page while it plays:
            # a canvas read can hold the page up for longer than the sound's lead.
            press(driver, "n")
            wait_tones(driver, StaffTone, "the staff tone")
            same, size = shows(driver, frames, f"staff-{StaffTone}")
            check(same and size == (640, 480),
                  f"the staff page ({size[0]}x{size[1]}) equals the native frame at tone {StaffTone}")
            driver.save_screenshot(str(out / "2-staff.png"))
            (work / "LATE.MUS").write_bytes(probe_piece())
            driver.find_element(By.ID, "open-file").send_keys(str(work / "LATE.MUS"))
            message = browser.wait_for(driver, "return document.getElementById('message').textContent",
                                       what="a message on LATE.MUS")
            check("LATE.MUS was not opened" in message and driver.title.startswith("PROBE.MUS"),
                  f"a file opened during a presentation: {message!r}")
            driver.find_element(By.ID, "screen").click()
            press(driver, Keys.ESCAPE)
            wait_silent(driver)
            same, _ = wait_shows(driver, frames, "back")
            check(same, "a key ends the note presentation on the menu, as the native one shows it")
            driver.save_screenshot(str(out / "3-back.png"))

            before, late_before = len(tones_heard(driver)), driver.execute_script("return window.klangoscope.lateMs")
            driver.execute_script("window.tapBlocks = []")
            press(driver, "n")
            wait_tones(driver, before + ProbeTones, "the last tone")
            time.sleep(ProbeToneMs / 2000)
            press(driver, Keys.ESCAPE)
            wait_silent(driver)
            heard = tones_heard(driver)[before:]
            rate, _, samples = browser.tapped(driver)
            check_sound(check, rate, samples, timeline)
            late = driver.execute_script("return window.klangoscope.lateMs") - late_before
            print(f"note: {late:.1f} ms of sound came too late")
            latencies = [c["heardMs"] - c["atUs"] / 1000 for c in heard]
            check(bool(latencies) and max(latencies) <= LatencyLimitMs,
                  "the sound is heard " + ", ".join(f"{v:.1f}" for v in latencies) + " ms after the machine made it")

            check_busy_page(check, driver)

            before = len(tones_heard(driver))
            press(driver, "c")
            wait_tones(driver, before + 1, "the colour presentation's tone")
            same, _ = shows(driver, frames, "square-1")
            check(same, "the colour presentation shows the centred square as the native one does")
            driver.save_screenshot(str(out / "4-square.png"))
            press(driver, Keys.ESCAPE)
            time.sleep(0.5)

            # The kept files: one removed, then all; the samples stay.
            driver.find_element(By.CSS_SELECTOR, "#own summary").click()
            driver.find_element(By.CSS_SELECTOR, "button[aria-label='Remove DROP.MUS']").click()
            browser.wait_for(driver, "return !window.klangoscope.module.FS.readdir('.').includes('DROP.MUS')",
                             what="DROP.MUS to go")
            folder, kept = page_files(driver)
            check("DROP.MUS" not in kept and {"PROBE.MUS", "LATE.MUS"} <= set(kept),
                  f"Remove takes one kept file away: {kept}")
            driver.find_element(By.ID, "own-clear").click()
            browser.wait_for(driver, "return document.getElementById('own').hidden", what="the list to empty")
            folder, kept = page_files(driver)
            check(not kept and not {"PROBE.MUS", "LATE.MUS"} & set(folder) and "ELISE.MUS" in folder,
                  f"Remove all leaves the samples alone: {sorted(folder)}")

            press(driver, "q")
            status = browser.wait_for(driver, "return window.klangoscope.ended !== null && "
                                              "[window.klangoscope.ended]", what="the program to end")[0]
            ended = driver.find_element(By.ID, "ended")
            check(status == 0 and ended.is_displayed() and "has ended" in ended.text,
                  f"Quit ends the program (status {status}) and the page says so")
            driver.save_screenshot(str(out / "5-ended.png"))
            driver.find_element(By.ID, "restart").click()
            browser.wait_for(driver, "return window.klangoscope.ended === null && "
                                     "window.klangoscope.firstFrameMs !== null", what="the restart")
            same, _ = wait_shows(driver, frames, "menu")
            check(same, "Start again brings the title and menu back")
            driver.refresh()
            folder = browser.wait_for(driver, "return window.klangoscope.module && "
                                              "window.klangoscope.firstFrameMs !== null && "
                                              "window.klangoscope.module.FS.readdir('.')")
            check("PROBE.MUS" not in folder, f"removed files stay removed after a reload: {sorted(folder)}")

            errors = [e for e in driver.get_log("browser") if e["level"] == "SEVERE"]
            check(not errors, f"the console shows no errors: {errors}")
    print(f"browser: {failures.passed} passed, {failures.count} failed", flush=True)
    return 1 if failures.count else 0


if __name__ == "__main__":
    sys.exit(main())
