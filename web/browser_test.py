#!/usr/bin/env python3
"""The web build in a real browser: headless Chromium (software GL) driven through DevTools.

  1. the page loads, and the splash and then the menu draw (screenshots with a picture in them);
  2. taps go through the menu into level 1 (each interstitial closed by its X); a held touch moves
     the railing on the screen (the character runs and the camera follows), and some time after
     the release it holds still (the character stopped);
  3. a race played to its end by the game's own race driver (?drive=careful) saves its coins and
     the next level, and after a reload of the page they are still in the saved store;
  4. with --native, driven races of a few levels end the same, headless, in the page and natively;
  5. a setting the game refuses ends the run before its first frame, and the page says so;
  figures: time from load to the first frame, frames per second while racing, download size.
Usage: browser_test.py BUILD_FOLDER [--fps-sizes 540x960,1080x1920]. Exit 0 when all holds."""
import argparse
import os
import signal
import sqlite3
import struct
import subprocess
import sys
import tempfile
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from devtools import Browser, end_with_parent  # noqa: E402


def png_pixels(png):
    """(width, height, rows of RGB bytes) of an 8-bit RGB or RGBA PNG, as Chromium writes them."""
    assert png[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat, width = 8, b"", 0
    while pos < len(png):
        n, kind = struct.unpack(">I4s", png[pos:pos + 8])
        body = png[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            width, height, depth, color = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and color in (2, 6), "unexpected PNG format"
            channels = 3 if color == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw, stride, rows, prev = zlib.decompress(idat), width * channels, [], bytearray(width * channels)
    for y in range(height):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b, c = prev[i], prev[i - channels] if i >= channels else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line if channels == 3 else bytes(v for j, v in enumerate(line) if j % 4 != 3)))
        prev = line
    return width, height, rows


def colours(png, step=8):
    """How many different colours a grid of sample points shows: 1 for a blank picture."""
    w, h, rows = png_pixels(png)
    return len({rows[y][x * 3:x * 3 + 3] for y in range(0, h, step) for x in range(0, w, step)})


def difference(a, b, step=4, box=(0.0, 1.0, 0.0, 1.0)):
    """Share of sample points whose colour differs between two same-sized pictures, within a
    box (left, right, top, bottom as parts of the width and height)."""
    wa, ha, ra = png_pixels(a)
    _, _, rb = png_pixels(b)
    points = [(x, y) for y in range(int(ha * box[2]), int(ha * box[3]), step)
              for x in range(int(wa * box[0]), int(wa * box[1]), step)]
    return sum(ra[y][x * 3:x * 3 + 3] != rb[y][x * 3:x * 3 + 3] for x, y in points) / len(points)


def railing_moved(a, b, box=(0.0, 0.3, 0.4, 0.75), step=4):
    """Share of sample points in a box on the left of the screen (parts of the width and height)
    where the railing's red in one picture is its white in the other. Stripes that slide along
    the railing count, and so does a railing that moves across the screen; another racer running
    past in front of it does not (railing to racer is not red to white)."""
    def railing(p):
        return 1 if p[0] > 170 and p[1] < 100 and p[2] < 100 else 2 if min(p) > 225 else 0
    wa, ha, ra = png_pixels(a)
    _, _, rb = png_pixels(b)
    points = [(x, y) for y in range(int(ha * box[2]), int(ha * box[3]), step)
              for x in range(int(wa * box[0]), int(wa * box[1]), step)]
    return sum({railing(ra[y][x * 3:x * 3 + 3]), railing(rb[y][x * 3:x * 3 + 3])} == {1, 2}
               for x, y in points) / len(points)


def saved(browser):
    """The page's saved store (its SQLite file in the browser's storage), as {key: value}."""
    data = browser.evaluate("Array.from(FS.readFile('/saves/save.db'))")
    with tempfile.NamedTemporaryFile(suffix=".db") as f:
        f.write(bytes(data))
        f.flush()
        db = sqlite3.connect(f.name)
        return dict(db.execute("SELECT key, value FROM entries"))


class Check:
    def __init__(self):
        self.failed = 0

    def __call__(self, ok, what):
        print(("ok    " if ok else "FAIL  ") + what, flush=True)
        self.failed += not ok


# The simulated interstitial: a full-screen stand-in of this colour, its X at the top right,
# which can be pressed once its close-after count (2 s by default) has run out.
kAdColour = b"\x14\x17\x1f"
kAdClose = (480, 60)
kAdCloseAfter = 2.2


def is_ad(png, step=8):
    """True when most of the picture is the interstitial's stand-in."""
    w, h, rows = png_pixels(png)
    points = [rows[y][x * 3:x * 3 + 3] for y in range(0, h, step) for x in range(0, w, step)]
    return sum(p == kAdColour for p in points) > 0.6 * len(points)


def tap(browser, x, y):
    browser.touch("touchStart", x, y)
    browser.touch("touchEnd", x, y)


def keep(png, name):
    """With TAPSTRIDE_BROWSER_SHOTS=FOLDER, the test's screenshots are kept there to look at."""
    folder = os.environ.get("TAPSTRIDE_BROWSER_SHOTS")
    if folder:
        with open(os.path.join(folder, name.replace(" ", "-") + ".png"), "wb") as f:
            f.write(png)


def close_ad(browser, check, after):
    """A screenshot of the screen; when it is an interstitial, the X is pressed once it shows
    and the screenshot is of what comes back."""
    shot = browser.screenshot()
    if is_ad(shot):
        time.sleep(kAdCloseAfter)
        tap(browser, *kAdClose)
        time.sleep(1.0)
        shot = browser.screenshot()
        check(not is_ad(shot), f"the interstitial after {after} closes by its X")
    return shot


def start_page(browser, url, check, what):
    started = time.time()
    browser.call("Page.navigate", url=url)
    browser.wait_for("typeof Module !== 'undefined' && Module.tapstrideFirstFrame", timeout=60, what=what)
    ms = browser.evaluate("Module.tapstrideFirstFrame")
    return ms, time.time() - started


def frames_per_second(browser, windows=3, seconds=2.0):
    """The page's frame rate: the middle one of a few counted windows, so that one window with
    the machine busy elsewhere does not make the figure."""
    browser.evaluate("window.tsFrames = 0; (function tick() { window.tsFrames++; requestAnimationFrame(tick); })(); 0")
    rates = []
    for _ in range(windows):
        browser.evaluate("window.tsFrames = 0")
        time.sleep(seconds)
        rates.append(browser.evaluate("window.tsFrames") / seconds)
    return sorted(rates)[len(rates) // 2]


def download_size(folder):
    """What the page fetches: each file's size, raw and gzipped (as a server would send it)."""
    parts, raw, packed = [], 0, 0
    for name in ("tapstride.wasm", "tapstride.data", "tapstride.js"):
        with open(os.path.join(folder, name), "rb") as f:
            data = f.read()
        n = len(zlib.compress(data, 9))
        parts.append(f"{name[10:]} {len(data) / 1e6:.2f} MB ({n / 1e6:.2f} gzip)")
        raw, packed = raw + len(data), packed + n
    return ", ".join(parts) + f"; in all {raw / 1e6:.2f} MB, {packed / 1e6:.2f} MB gzip"


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("folder")
    parser.add_argument("--fps-sizes", default="", help="also measure frames per second at these sizes")
    parser.add_argument("--native", help="the native game: headless driven races in the page must end as its do")
    parser.add_argument("--levels", default="1,2,3", help="levels for --native, counted from 1")
    args = parser.parse_args()
    # A stop from outside ends the test through its clean-up: the browsers and the server go.
    def stop(signum, _frame):
        raise SystemExit(128 + signum)
    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    server = subprocess.Popen([sys.executable, os.path.join(os.path.dirname(__file__), "serve.py"), args.folder,
                               "--port", "0"], stdout=subprocess.PIPE, text=True, preexec_fn=end_with_parent)
    check = Check()
    try:
        url = server.stdout.readline().split()[-1]
        base = url.rsplit("/", 1)[0]
        browser = Browser(540, 960)
        try:
            # 1. The splash, then the menu.
            first_ms, _ = start_page(browser, url, check, "the first frame")
            splash = browser.screenshot()
            check(colours(splash) > 1, "the splash draws a picture")
            time.sleep(3.5)  # the splash stays 3 s
            menu = browser.screenshot()
            check(colours(menu) > 4 and difference(splash, menu) > 0.01, "the menu follows, a picture with its button")
            print(f"      first frame {first_ms:.0f} ms after the page started loading")

            # 2. Through the menu by taps, as a player goes: the consent panel of a first start,
            # Play, the character store's level choice, level 1; each interstitial ad on the way
            # closed by its X once it can be; then a held touch and a release.
            race = menu
            for step, (x, y) in [("agree", (270, 635)), ("play", (270, 250)), ("choose level", (270, 655)),
                                 ("level 1", (74, 230))]:
                tap(browser, x, y)
                time.sleep(2.0)  # the camera settles behind the stopped character
                shot = close_ad(browser, check, step)
                keep(shot, f"menu-{step}")
                check(colours(shot) > 4 and difference(race, shot) > 0.01, f"a tap on {step} changes the screen")
                race = shot
            time.sleep(2.0)
            race = close_ad(browser, check, "the race's start")
            check(colours(race) > 4 and difference(menu, race) > 0.2, "the taps lead into the race")
            # The countdown (about 4 s), then the tap on its "tap to start" picture.
            time.sleep(4.5)
            keep(browser.screenshot(), "race")
            tap(browser, 270, 480)
            time.sleep(1.0)
            # Short enough a run that the character stops before the first hurdle.
            browser.touch("touchStart", 270, 700)
            time.sleep(0.5)
            running = [browser.screenshot() for _ in range(3) if time.sleep(0.2) is None]
            browser.touch("touchEnd", 270, 700)
            time.sleep(2.0)  # the camera settles behind the stopped character
            stopped = [browser.screenshot() for _ in range(3) if time.sleep(0.2) is None]
            for i, shot in enumerate(running + stopped):
                keep(shot, f"hold-{i}")
            # The left railing beside the character: its red and white stripes move on the screen
            # only while the camera follows a running character (the water beside it ripples
            # all the time; the other racers run on, sometimes in front of it).
            moved = min(railing_moved(a, b) for a, b in zip(running, running[1:]))
            rested = max(railing_moved(a, b) for a, b in zip(stopped, stopped[1:]))
            check(colours(running[0]) > 4 and moved > 0.005,
                  f"a held touch runs: at least {moved:.1%} of the railing's box changed in each 0.2 s")
            check(rested < moved / 3, f"a release stops: at most {rested:.1%} of it changed in each 0.2 s after it")
            fps = {"540x960": frames_per_second(browser)}

            # 3. A whole race, played by the game's driver, then a reload.
            browser.call("Page.navigate", url=f"{base}/tapstride.html?start-scene=Race&drive=careful&level=1&seed=1")
            browser.wait_for("typeof Module !== 'undefined' && Module.tapstrideExit !== undefined", timeout=240,
                             what="the end of the driven race")
            browser.wait_for("Module.tapstrideSync && !Module.tapstrideSync.busy", timeout=30, what="the saves' sync")
            log = browser.evaluate("FS.readFile('/saves/tapstride.log', {encoding: 'utf8'})")
            before = saved(browser)
            check(before.get("TotalCoinsEarned", 0) > 0 and before.get("TotalLevelsUnlocked", 0) >= 1,
                  f"the race was won and saved: {before.get('TotalCoinsEarned')} coins, level {before.get('TotalLevelsUnlocked')} unlocked")
            start_page(browser, url, check, "the reloaded page")
            after = saved(browser)
            check(all(after.get(k) == before.get(k) for k in ("TotalCoinsEarned", "TotalLevelsUnlocked")),
                  f"after a reload: {after.get('TotalCoinsEarned')} coins, level {after.get('TotalLevelsUnlocked')} unlocked")
            if check.failed:
                print(log[-3000:])

            # 4. The same races, headless, in the page and natively: the same ends.
            for level in [int(v) for v in args.levels.split(",")] if args.native else []:
                query = f"headless=1&start-scene=Race&drive=careful&level={level}&seed=1"
                mark = len(browser.events)
                browser.call("Page.navigate", url=f"{base}/tapstride.html?{query}")
                browser.wait_for("typeof Module !== 'undefined' && Module.tapstrideExit !== undefined", timeout=240,
                                 what=f"the headless race of level {level}")
                page = [line for line in browser.console_lines(mark) if line.startswith("tapstride: race ")]
                # A locked level races the highest open one: the native run gets the page's
                # open levels, up to the one the page raced, so both race the same level.
                raced = saved(browser).get("SelectedLevel", level - 1)
                with tempfile.TemporaryDirectory() as data:
                    subprocess.run([args.native, "--data-dir", data, "save", "set", "TotalLevelsUnlocked", str(raced)],
                                   capture_output=True, timeout=60, check=True)
                    native = subprocess.run([args.native, "--headless", "--data-dir", data, "--start-scene", "Race",
                                             "--drive", "careful", "--level", str(level), "--seed", "1"],
                                            capture_output=True, text=True, timeout=300).stdout.splitlines()
                native = [line for line in native if line.startswith("tapstride: race ")]
                check(page == native and len(page) == 1, f"level {level}: page {page}, native {native}")

            # 5. A refused setting in the address ends the run before any frame: the page says
            # so in place of the loading bar, and does not wait for frames that never come.
            browser.call("Page.navigate", url=f"{base}/tapstride.html?start-scene=Race&level=0")
            code = browser.wait_for("typeof Module !== 'undefined' && Module.tapstrideExit", timeout=60,
                                    what="the end of a refused run")
            shown = browser.evaluate("document.getElementById('status').textContent")
            check(code == 2 and "could not start" in shown, f"level 0 is refused: exit code {code}, the page shows {shown!r}")
        finally:
            browser.close()
        for size in [s for s in args.fps_sizes.split(",") if s and s != "540x960"]:
            w, h = (int(v) for v in size.split("x"))
            b = Browser(w, h)
            try:
                start_page(b, f"{base}/tapstride.html?start-scene=Race", check, "the race")
                b.touch("touchStart", w // 2, h * 3 // 4)
                fps[size] = frames_per_second(b)
            finally:
                b.close()
        print("      frames per second: " + ", ".join(f"{k}: {v:.1f}" for k, v in fps.items()))
        print("      download: " + download_size(args.folder))
    finally:
        server.terminate()
        server.wait()
    print("browser test: " + ("passed" if not check.failed else f"{check.failed} failed"))
    return 1 if check.failed else 0


if __name__ == "__main__":
    sys.exit(main())
