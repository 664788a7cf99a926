"""The browser build driven by the pointer alone, against the frames the
native program makes (web_reference). On a phone: headless Chromium at a
390x844 touch viewport, by touch (DevTools' Input.dispatchTouchEvent): the
page's layout (the screen the whole width at 4:3 above buttons a finger can
hit), a tap on the menu, a swipe in the pick list, the Esc button, two taps on
a piece, both presentations each stopped by a tap, and a long press that
quits. On a desktop: the mouse's clicks, wheel and right button.

    pointer_test.py SITE WEB_REFERENCE OUTDIR

Screenshots of the page go to OUTDIR, to be looked at."""
import pathlib
import sys
import time

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.actions.wheel_input import ScrollOrigin
from selenium.webdriver.common.by import By

sys.path.insert(0, str(pathlib.Path(__file__).parent))
import browser  # noqa: E402
from browser_test import Failures, reference_run, probe_piece, shows, wait_shows, Tones, Silent  # noqa: E402

Width, Height = 390, 844
Menu = browser.menu_bars()
LongPressS = 0.8


touch, cell_point = browser.touch, browser.cell_point


def tap(driver, row, column, hold_s=0.05):
    x, y = cell_point(driver, row, column)
    touch(driver, "touchStart", [(x, y)])
    time.sleep(hold_s)
    touch(driver, "touchEnd", [])
    time.sleep(0.2)


def swipe(driver, row, column, rows):
    """A finger put on a cell and drawn up (rows > 0) or down by that many rows and a half."""
    x, y = cell_point(driver, row, column)
    height = driver.execute_script("return document.getElementById('screen').getBoundingClientRect().height")
    distance = (abs(rows) + 0.5) * (1 if rows > 0 else -1) * height / 25
    touch(driver, "touchStart", [(x, y)])
    for k in range(1, 11):
        time.sleep(0.02)
        touch(driver, "touchMove", [(x, y - distance * k / 10)])
    touch(driver, "touchEnd", [])
    time.sleep(0.3)


def bar_on(driver, row, column):
    """The pick list's bar (black behind the name) covers the cell's first pixel column."""
    width, _, pixels = browser.canvas(driver)
    at = ((row * 16 + 8) * width + column * 9 + 1) * 4
    return tuple(pixels[at:at + 3]) == (0, 0, 0)


def ended_status(driver):
    """The program's exit status, once it has ended."""
    return browser.wait_for(driver, "return window.klangoscope.ended !== null && [window.klangoscope.ended]",
                            what="the program to end")[0]


def mouse_at(driver, row, column):
    """An action chain with the mouse moved to the middle of a text cell."""
    canvas = driver.find_element(By.ID, "screen")
    x, y = cell_point(driver, row, column)
    box = canvas.rect
    return ActionChains(driver).move_to_element_with_offset(canvas, int(x - box["x"] - box["width"] / 2),
                                                            int(y - box["y"] - box["height"] / 2))


def mouse_walk(check, address, frames):
    """The page at a desktop's size, with the mouse: a click on the menu, the
    wheel and a right click in the pick list, a double click on a piece, a
    click that stops its presentation, and a right click that quits."""
    with browser.chromium() as driver:
        driver.get(address)
        browser.wait_for(driver, "return window.klangoscope.firstFrameMs !== null", what="the first frame")
        wait_shows(driver, frames, "menu")
        mouse_at(driver, *Menu["L"]).click().perform()
        time.sleep(0.3)
        check(bar_on(driver, 6, 6), "mouse: a click on Load music file opens the pick list")
        canvas = driver.find_element(By.ID, "screen")
        ActionChains(driver).scroll_from_origin(ScrollOrigin.from_element(canvas), 0, 100).perform()
        time.sleep(0.3)
        check(bar_on(driver, 7, 6) and not bar_on(driver, 6, 6), "mouse: a notch of the wheel moves the bar a row down")
        scroll = driver.execute_script("return [scrollX, scrollY]")
        check(scroll == [0, 0], f"mouse: the page did not scroll: {scroll}")
        mouse_at(driver, 10, 20).context_click().perform()
        same, _ = wait_shows(driver, frames, "menu")
        check(same, "mouse: a right click leaves the pick list, the native menu again")
        mouse_at(driver, *Menu["L"]).click().perform()
        time.sleep(0.3)
        mouse_at(driver, 6, 24).double_click().perform()  # ELISE.MUS, beside ./
        browser.wait_for(driver, "return document.title.startsWith('ELISE.MUS')", what="ELISE.MUS to load")
        check(True, "mouse: a double click on a piece loads it: " + driver.title)
        mouse_at(driver, *Menu["C"]).click().perform()
        browser.wait_for(driver, f"return {Tones}.length >= 2", what="the colour presentation's tones")
        mouse_at(driver, 1, 1).click().perform()
        browser.wait_for(driver, f"return {Silent}", what="the colour presentation to stop")
        time.sleep(0.5)
        heard = len(driver.execute_script(f"return {Tones}"))
        check(heard < 20, f"mouse: a click stops the colour presentation after {heard} tones")
        mouse_at(driver, *Menu["L"]).context_click().perform()
        status = ended_status(driver)
        check(status == 0, f"mouse: a right click on the menu quits, status {status}")


def main():
    failures = Failures()
    check = failures.check
    with reference_run(sys.argv) as (site, _, out, work, frames, _):
        (work / "PROBE.MUS").write_bytes(probe_piece())
        with browser.served(site) as address, browser.chromium(Width, Height) as driver:
            browser.phone(driver, Width, Height)
            driver.get(address)
            browser.wait_for(driver, "return window.klangoscope.firstFrameMs !== null", what="the first frame")
            # PROBE.MUS is kept by the page and there after a reload, with nothing loaded.
            driver.find_element(By.ID, "open-file").send_keys(str(work / "PROBE.MUS"))
            browser.wait_for(driver, "return document.title.startsWith('PROBE.MUS')", what="PROBE.MUS to load")
            driver.refresh()
            browser.wait_for(driver, "return window.klangoscope.firstFrameMs !== null", what="the first frame")
            same, _ = wait_shows(driver, frames, "menu")
            check(same, "the canvas shows the native title and menu")

            layout = driver.execute_script("""
                const box = e => e.getBoundingClientRect();
                const screen = box(document.getElementById('screen'));
                const buttons = [...document.querySelectorAll('#bar button, #bar summary')].filter(b => b.offsetParent)
                    .map(b => [b.textContent, box(b).width, box(b).height, box(b).top]);
                return {screen: [screen.left, screen.top, screen.width, screen.height], buttons,
                        viewport: [innerWidth, innerHeight],
                        action: getComputedStyle(document.getElementById('screen')).touchAction};""")
            left, top, width, height = layout["screen"]
            check(layout["viewport"] == [Width, Height], f"the viewport is {layout['viewport']}")
            check(left == 0 and top == 0 and width == Width and abs(height - Width * 3 / 4) < 1,
                  f"the screen takes the whole width at 4:3, at the top: {layout['screen']}")
            check(all(w >= 44 and h >= 44 and t >= top + height for _, w, h, t in layout["buttons"]),
                  f"every button (and the toggle of your files) is below it and at least 44x44: {layout['buttons']}")
            check("Esc" in [b[0] for b in layout["buttons"]], "there is an Esc button")
            check(layout["action"] == "none", f"touch on the screen neither zooms nor scrolls: {layout['action']}")
            driver.save_screenshot(str(out / "touch-1-menu.png"))

            # A tap on "Load music file": the pick list, its bar on ./ (the music
            # folder is the top, so no ../ stands above it)
            tap(driver, *Menu["L"])
            check(not driver.find_element(By.ID, "notice").is_displayed(), "the first tap lets sound play")
            time.sleep(0.3)
            check(bar_on(driver, 6, 6), "a tap on Load music file opens the pick list, the bar on ./")
            # Two columns of names: a swipe up by two rows takes the bar two rows down.
            swipe(driver, 10, 20, 2)
            check(bar_on(driver, 8, 6) and not bar_on(driver, 6, 6),
                  "a swipe up in the pick list moves the bar down by the rows it passed")
            driver.save_screenshot(str(out / "touch-2-list.png"))
            scroll = driver.execute_script("return [scrollX, scrollY, visualViewport.scale]")
            check(scroll == [0, 0, 1], f"the page neither scrolled nor zoomed: {scroll}")
            swipe(driver, 10, 20, -2)
            check(bar_on(driver, 6, 6), "a swipe down moves it back up")
            driver.find_element(By.ID, "escape").click()
            same, _ = wait_shows(driver, frames, "menu")
            check(same, "the Esc button leaves the pick list: the native menu again")

            # Two taps on PROBE.MUS (the fourth row, second column) load it.
            tap(driver, *Menu["L"])
            time.sleep(0.3)
            tap(driver, 9, 24)
            check(bar_on(driver, 9, 20) and driver.title == "Klangoscope", "the first tap moves the bar to PROBE.MUS")
            tap(driver, 9, 24)
            browser.wait_for(driver, "return document.title.startsWith('PROBE.MUS')", what="PROBE.MUS to load")
            check(True, "a second tap on it loads it: " + driver.title)

            # A tap on "Note presentation", and one that stops it.
            tap(driver, *Menu["N"])
            browser.wait_for(driver, f"return {Tones}.length >= 2", what="the second tone")
            same, size = shows(driver, frames, "staff-2")
            check(same and size == (640, 480), "the staff page equals the native frame at the second tone")
            driver.save_screenshot(str(out / "touch-3-staff.png"))
            tap(driver, 12, 40)
            browser.wait_for(driver, f"return {Silent}", what="the note presentation to stop")
            same, _ = wait_shows(driver, frames, "back")
            check(same, "a tap stops it, and the menu is back as the native one shows it")
            heard = len(driver.execute_script(f"return {Tones}"))
            check(heard < 8, f"it stopped before its end: {heard} tones")

            # The same for "Color presentation".
            tap(driver, *Menu["C"])
            browser.wait_for(driver, f"return {Tones}.length > {heard}", what="the colour presentation's tone")
            same, _ = shows(driver, frames, "square-1")
            check(same, "the colour presentation shows the native square")
            driver.save_screenshot(str(out / "touch-4-square.png"))
            tap(driver, 5, 5)
            browser.wait_for(driver, f"return {Silent}", what="the colour presentation to stop")
            time.sleep(0.5)
            now = len(driver.execute_script(f"return {Tones}"))
            check(now - heard < 8, f"a tap stops it too: {now - heard} tones")

            # A long press is the secondary button, Escape in the menu: the end.
            tap(driver, *Menu["L"], hold_s=LongPressS)
            status = ended_status(driver)
            check(status == 0, f"a long press on the menu quits, status {status}")
            time.sleep(0.5)
            check(driver.execute_script("return window.klangoscope.ended") == 0,
                  "the finger lifted over Start again does not start the program again")
            restart = driver.find_element(By.ID, "restart")
            check(restart.size["width"] >= 44 and restart.size["height"] >= 44,
                  f"the ended page's Start again is at least 44x44 too: {restart.size}")
            driver.save_screenshot(str(out / "touch-5-ended.png"))
            box = restart.rect
            x, y = box["x"] + box["width"] / 2, box["y"] + box["height"] / 2
            touch(driver, "touchStart", [(x, y)])
            touch(driver, "touchEnd", [])
            browser.wait_for(driver, "return window.klangoscope.ended === null && "
                                     "window.klangoscope.firstFrameMs !== null", what="the restart")
            same, _ = wait_shows(driver, frames, "menu")
            check(same, "a tap on Start again brings the title and menu back")
            errors = [e for e in driver.get_log("browser") if e["level"] == "SEVERE"]
            check(not errors, f"the console shows no errors: {errors}")
            mouse_walk(check, address, frames)
    print(f"pointer: {failures.passed} passed, {failures.count} failed", flush=True)
    return 1 if failures.count else 0


if __name__ == "__main__":
    sys.exit(main())
