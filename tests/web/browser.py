"""The page in headless Chromium, for the browser test and the web figures:
the site served on a free loopback port, a browser with a profile of its own,
the canvas read back as RGBA bytes, and a tap on the sound the page plays."""
import array
import base64
import contextlib
import functools
import http.server
import os
import shutil
import subprocess
import tempfile
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service


class _QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def menu_bars():
    """The main menu's rows as the program builds them, printed by the tool that
    KLANGOSCOPE_MENU_ROWS names (ctest gives it): for each selection character,
    a text cell (row, column) of its bar past its text."""
    rows = subprocess.run([os.environ["KLANGOSCOPE_MENU_ROWS"]], check=True, capture_output=True, text=True).stdout
    bars = {}
    for line in rows.splitlines():
        key, row, _, last, _ = line.split(maxsplit=4)
        bars[key] = (int(row), int(last))
    return bars


@contextlib.contextmanager
def served(site, types=None):
    """The site's address while it is served from a thread of this process;
    `types` gives file endings other content types than Python's own."""
    kind = _QuietHandler
    if types:
        kind = type("_TypedHandler", (_QuietHandler,), {"extensions_map": {**_QuietHandler.extensions_map, **types}})
    handler = functools.partial(kind, directory=str(site))
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    try:
        yield f"http://127.0.0.1:{server.server_address[1]}/"
    finally:
        server.shutdown()
        server.server_close()


@contextlib.contextmanager
def chromium(width=1024, height=800):
    """Headless Chromium with an empty profile (so no files are kept from an
    earlier run) and its console log kept for reading."""
    profile = tempfile.mkdtemp(prefix="klangoscope-chromium-")
    options = Options()
    for arg in ("--headless=new", "--no-sandbox", f"--window-size={width},{height}",
                f"--user-data-dir={profile}", "--disable-dev-shm-usage"):
        options.add_argument(arg)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    try:
        yield driver
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)


def phone(driver, width=390, height=844):
    """The page as a phone shows it: that viewport, three device pixels to a
    CSS pixel, touch and no mouse."""
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": width, "height": height, "deviceScaleFactor": 3, "mobile": True})
    driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 1})


def touch(driver, kind, points):
    """A touch event (touchStart, touchMove, touchEnd) with fingers at those CSS points."""
    driver.execute_cdp_cmd("Input.dispatchTouchEvent", {
        "type": kind, "touchPoints": [{"x": x, "y": y} for x, y in points]})


def cell_point(driver, row, column):
    """The middle of a text cell on the page, in CSS pixels."""
    box = driver.execute_script("return document.getElementById('screen').getBoundingClientRect().toJSON()")
    return (box["left"] + (column * 9 + 4.5) * box["width"] / 720,
            box["top"] + (row * 16 + 8) * box["height"] / 400)


def wait_for(driver, script, timeout_s=10.0, what=None):
    """Runs the script until it returns something true, and returns that."""
    end = time.monotonic() + timeout_s
    while True:
        value = driver.execute_script(script)
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError(f"timed out waiting for {what or script}")
        time.sleep(0.02)


def canvas(driver, which="screen"):
    """A canvas's size and its pixels as RGBA bytes, read in one go: the
    machine's frame, or the view the user sees."""
    width, height, data = driver.execute_script("""
        const c = document.getElementById(arguments[0]);
        const bytes = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
        let text = '';
        for (let i = 0; i < bytes.length; i += 0x8000)
          text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
        return [c.width, c.height, btoa(text)];""", which)
    return width, height, base64.b64decode(data)


Quantum = 128  # frames the audio context renders at a time

# An AudioWorklet on the page's output that keeps every block it hears,
# stamped with its place on the audio context's clock.
_TAP = """
const done = arguments[arguments.length - 1];
const audio = window.klangoscope.audio;
const code = `registerProcessor('tap', class extends AudioWorkletProcessor {
  process(inputs) {
    const channel = inputs[0][0];  // none while nothing plays
    this.port.postMessage([currentFrame, channel ? channel.slice() : new Float32Array(128)]);
    return true;
  }
});`;
audio.context.audioWorklet.addModule(URL.createObjectURL(new Blob([code], {type: 'text/javascript'})))
  .then(() => {
    const node = new AudioWorkletNode(audio.context, 'tap');
    const mute = audio.context.createGain();
    mute.gain.value = 0;
    window.tapBlocks = [];
    node.port.onmessage = event => window.tapBlocks.push(event.data);
    audio.output.connect(node);
    node.connect(mute).connect(audio.context.destination);
    done(true);
  }, error => done(String(error)));
"""


def install_tap(driver):
    wait_for(driver, "return !!(window.klangoscope && window.klangoscope.audio)", what="the audio context")
    result = driver.execute_async_script(_TAP)
    assert result is True, f"the tap could not be installed: {result}"


def tapped(driver):
    """What the tap heard: the context's sample rate, the frame of the first
    sample, and the samples from there on."""
    rate, blocks = driver.execute_script("""
        const blocks = window.tapBlocks.map(([frame, samples]) => {
          const bytes = new Uint8Array(samples.buffer);
          let text = '';
          for (let i = 0; i < bytes.length; i += 0x8000)
            text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
          return [frame, btoa(text)];
        });
        return [window.klangoscope.audio.context.sampleRate, blocks];""")
    if not blocks:
        return rate, 0, []
    # The worklet hears every render quantum in turn, but now and then stamps
    # one with the frame of the one before; so they are laid end to end. Around
    # a suspension the context may render quanta without it: a block stamped
    # further on starts at its stamp, after silence the tap did not hear.
    first = blocks[0][0]
    samples = array.array("f")
    for k, (frame, data) in enumerate(blocks):
        at = first + len(samples)
        assert frame >= at - Quantum, f"the tap lost sound: block {k} stamped {frame}, {frame - at} frames off"
        samples.extend([0.0] * max(0, frame - at))
        samples.frombytes(base64.b64decode(data))
    return rate, first, list(samples)


def task_seconds(driver):
    """The main thread's busy time so far (DevTools' Performance.getMetrics)."""
    metrics = driver.execute_cdp_cmd("Performance.getMetrics", {})["metrics"]
    return {m["name"]: m["value"] for m in metrics}["TaskDuration"]
