#!/usr/bin/env python3
"""The web build in a real browser: headless Chromium (software GL) driven through DevTools.

  0. the server sends the page's own files only, gzipped when asked, hashed ones cached for good;
  1. the page loads, gzipped on the wire, and the splash and then the menu draw (screenshots
     with a picture in them);
  2. taps go through the menu into level 1 (each interstitial closed by its X, at most one within
     the network's frequency cap); a held touch moves the railing on the screen (the character
     runs and the camera follows), and some time after the release it holds still (the character
     stopped);
     sound: the audio context is suspended until the first tap and runs after it, and the
     page's audio worklet gets the menu's music; then the timed mode's first level, held for
     20 s, and not one warning or error from the page over all that;
  3. a race played to its end by the game's own race driver (the test page's ?drive=careful) saves
     its coins and the next level, and after a reload of the page they are still in the saved
     store; the shipped page given the same address plays no race: it shows the splash; through
     that race and the timed level, the water never shows through the track ahead of the runner;
  4. with --native, driven races of a few levels end the same, headless, in the page and natively;
  5. a setting the game refuses ends the run before its first frame, and the page says so;
  6. with the network off, the page loads again from its offline copy and draws; a new build's
     worker replaces that copy, and the old one is gone;
  7. on a first start the privacy link opens a tab and records consent; the timed menu's name
     field takes a soft keyboard's text and an IME's composition, and vibration rumbles; a
     friend's link (#ghost=CODE) offers its level, and a tap on Race races it;
     the whole challenge by touch (the touches timed by the test page's ?hints=1): A wins level 1,
     races its ghost, shares the link; B opens it, races the friend's ghost and sees the gap;
  8. a win is still saved when the page crashes a few ms after its commit;
  9. a hidden page pauses its race until the player resumes, and two back presses on the main
     menu leave the page;
 10. a phone's first visit over a mobile network (9 Mbit/s, 170 ms) takes at most 2.6 MB on
     the wire, and its second visit, offline, starts from the offline copy;
  figures: time from load to the first frame, the game's own frames per second while racing,
  bytes on the wire. Pages are shared between checks where one visit shows both, and waits
  are on what the screen shows rather than fixed where the game's time allows it.
Usage: browser_test.py BUILD_FOLDER [--fps-sizes 540x960,1080x1920]. Exit 0 when all holds."""
import argparse
import functools
import gzip
import http.client
import json
import os
import re
import shutil
import signal
import sqlite3
import struct
import subprocess
import sys
import tempfile
import time
import zlib

kHere = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, kHere)
from devtools import Browser, end_with_parent  # noqa: E402


def up_filtered(line, prev):
    """A PNG row under the Up filter: each byte plus the one above it, modulo 256, worked out
    on whole rows as numbers (the even bytes and the odd ones apart, so no sum carries into
    its neighbour)."""
    n = len(line)
    a, b = int.from_bytes(line, "little"), int.from_bytes(prev, "little")
    even = int.from_bytes(b"\xff\x00" * (n // 2 + 1), "little") & ((1 << (8 * n)) - 1)
    odd = even << 8 & ((1 << (8 * n)) - 1)
    total = ((a & even) + (b & even)) & even | ((a & odd) + (b & odd)) & odd
    return bytearray(total.to_bytes(n, "little"))


@functools.lru_cache(maxsize=8)
def png_pixels(png):
    """(width, height, rows of RGB bytes) of an 8-bit RGB or RGBA PNG, as Chromium writes them.
    Kept for the last few pictures: the checks look at one picture more than once."""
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
        if f == 2:
            line = up_filtered(line, prev)
        elif f:
            for i in range(stride):
                a = line[i - channels] if i >= channels else 0
                b, c = prev[i], prev[i - channels] if i >= channels else 0
                if f == 1:
                    line[i] = (line[i] + a) & 255
                elif f == 3:
                    line[i] = (line[i] + (a + b) // 2) & 255
                elif f == 4:
                    p = a + b - c
                    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                    line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        if channels == 3:
            rows.append(bytes(line))
        else:
            rgb = bytearray(width * 3)
            for k in range(3):
                rgb[k::3] = line[k::4]
            rows.append(bytes(rgb))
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
    # With its journal, when there is one: a running game's last commits are in there.
    journal = browser.evaluate("FS.analyzePath('/saves/save.db-wal').exists ? "
                               "Array.from(FS.readFile('/saves/save.db-wal')) : null")
    return store_entries(data, journal)


def store_entries(data, journal):
    """The entries of a store file given as bytes (and its journal's, when there is one), as
    {key: value}; {} when the bytes are no store."""
    with tempfile.TemporaryDirectory() as folder:
        name = os.path.join(folder, "save.db")
        for path, content in ((name, data), (name + "-wal", journal)):
            if content is not None:
                with open(path, "wb") as f:
                    f.write(bytes(content))
        db = sqlite3.connect(name)
        try:
            return dict(db.execute("SELECT key, value FROM entries"))
        except sqlite3.DatabaseError:
            return {}
        finally:
            db.close()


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


def close_ad(browser, check, after, met=None):
    """A screenshot of the screen; when it is an interstitial, its X is pressed as a player
    would, again every moment until it has shown and closed the ad (at most kAdCloseAfter and
    some), and the screenshot is of what comes back (and `after` goes into the list `met`)."""
    shot = browser.screenshot()
    if is_ad(shot):
        if met is not None:
            met.append(after)
        time.sleep(kAdCloseAfter - 0.4)
        deadline = time.time() + 5.0
        while is_ad(shot) and time.time() < deadline:
            tap(browser, *kAdClose)
            time.sleep(0.3)
            shot = browser.screenshot()
        time.sleep(0.3)  # the screen under it draws again
        shot = browser.screenshot()
        check(not is_ad(shot), f"the interstitial after {after} closes by its X")
    return shot


def wait_for_screen(browser, unlike, seconds, share=0.01):
    """Screenshots until one differs from `unlike` in more than `share` of its points (or the
    time is up); returns the last."""
    deadline = time.time() + seconds
    shot = browser.screenshot()
    while difference(unlike, shot) <= share and time.time() < deadline:
        time.sleep(0.1)
        shot = browser.screenshot()
    return shot


def check_ad_cap(check, met):
    """The taps from the menu into the race take less than the network's frequency cap (30 s):
    whether an ad had loaded or not, at most one full-screen ad stands in the way."""
    check(len(met) <= 1, f"the walk into the race meets at most one full-screen ad: {met or 'none'}")


def hide_page(browser):
    """Another tab in front of the page, as when the player switches away: headless Chromium
    hides the page then (visibilitychange). Returns the tab, for show_page."""
    tab = browser.call("Target.createTarget", url="about:blank")["targetId"]
    browser.call("Target.activateTarget", targetId=tab)
    return tab


def show_page(browser, tab):
    browser.call("Target.closeTarget", targetId=tab)


def check_background_pause(browser, base, check):
    """A race under way pauses when the page is hidden, and is still paused once it shows
    again; the back key on its pause panel resumes it."""
    start_page(browser, f"{base}/test.html?start-scene=Race&ads=no-fill", check, "the race")
    time.sleep(5.5)  # the countdown, then its "tap to start"
    tap(browser, 270, 480)
    time.sleep(1.0)
    racing = browser.screenshot()
    tab = hide_page(browser)
    time.sleep(0.5)
    hidden = browser.evaluate("document.visibilityState")
    time.sleep(0.5)
    show_page(browser, tab)
    time.sleep(1.0)
    paused = [browser.screenshot() for _ in range(2) if time.sleep(1.0) is None]
    keep(paused[0], "hidden-paused")
    browser.evaluate("history.back(); 0")  # the back key: resumes from the pause panel
    time.sleep(1.0)
    resumed = browser.screenshot()
    check(hidden == "hidden" and difference(racing, paused[0]) > 0.05 and difference(paused[0], paused[1]) < 0.02,
          f"a {hidden} page pauses the race, still paused once shown: {difference(racing, paused[0]):.1%} unlike the race, "
          f"{difference(paused[0], paused[1]):.1%} changed in a second after")
    check(difference(paused[1], resumed) > 0.05, f"back on the pause panel resumes: {difference(paused[1], resumed):.1%} changed")


def check_back_leaves(browser, base, check):
    """On the main menu a back press says "Press back again to leave" and stays; a second
    within 2 s leaves the page for the one before it. (A first start's consent panel takes one
    press of its own.)"""
    browser.call("Page.navigate", url="about:blank")
    time.sleep(0.5)
    start_page(browser, f"{base}/test.html?start-scene=MenuScene&ads=no-fill", check, "the menu")
    time.sleep(1.0)
    notice = "notice: Press back again to leave"
    said = lambda: browser.evaluate(f"FS.readFile('/saves/tapstride.log', {{encoding: 'utf8'}}).includes('{notice}')")
    for _ in range(2):
        browser.evaluate("history.back(); 0")
        time.sleep(0.5)
        if said():
            break
    stayed = browser.evaluate("location.href")
    keep(browser.screenshot(), "menu-back-once")
    browser.evaluate("history.back(); 0")
    left = False
    deadline = time.time() + 10
    while not left and time.time() < deadline:
        try:
            left = browser.evaluate("location.href") == "about:blank"
        except RuntimeError:  # asked while the page went
            pass
        time.sleep(0.1)
    check("test.html" in stayed and left, f"one back on the main menu stays with its notice ({stayed}), "
          f"a second leaves the page: {'left' if left else 'stayed'}")


def start_page(browser, url, check, what):
    started = time.time()
    browser.call("Page.navigate", url=url)
    browser.wait_for("typeof Module !== 'undefined' && Module.tapstrideFirstFrame", timeout=60, what=what)
    ms = browser.evaluate("Module.tapstrideFirstFrame")
    return ms, time.time() - started


def frames_per_second(browser, windows=3, seconds=2.0, settle=3.0):
    """The game's frame rate, from the frames it counts itself (Module.tapstrideFrames()): the
    middle one of a few counted windows, so that one window with the machine busy elsewhere does
    not make the figure. Counted after `settle` seconds: when frames run long the 3D pass steps
    its resolution down, half a second a step."""
    count = "(function() { var f = Module.tapstrideFrames(); return [f.count, performance.now()]; })()"
    time.sleep(settle)
    rates = []
    for _ in range(windows):
        frames, at = browser.evaluate(count)
        time.sleep(seconds)
        later, now = browser.evaluate(count)
        rates.append((later - frames) * 1000.0 / (now - at))
    return sorted(rates)[len(rates) // 2]


def sound(browser):
    """What the page's audio worklet has got so far: the context's state, blocks received and
    those among them with sound in them, frames played and frames it had nothing for."""
    return browser.evaluate("Module.tapstrideAudio ? Module.tapstrideAudio() : {state: 'none'}")


def check_sound_starts_on_tap(browser, check, before, after):
    """The browser's rule: no sound before a gesture, sound after it. `before` is what the
    worklet had before the first tap, `after` a while after it, in the menu."""
    check(before["state"] == "suspended" and before.get("ready"),
          f"before the first tap the audio context is {before['state']} (the worklet loaded: {before.get('ready')})")
    check(after["state"] == "running" and after["played"] > before["played"] and after["heard"] > before["heard"],
          f"after it the context is {after['state']}; the worklet played {after['played'] - before['played']} frames "
          f"and received {after['heard'] - before['heard']} blocks with sound in them (the menu's music), "
          f"{after['starved']} frames of silence where it had none")


def visit_timed_mode(browser, base, check):
    """The timed mode's level 1: its interstitial closed, Go! on the objective, a held run of
    20 s (the line is about 26 s away) through which no screenshot shows the water through the
    track ahead of the runner."""
    start_page(browser, f"{base}/test.html?start-scene=Demo&level=1", check, "the timed mode")
    # The loading screen (1.5 s of the game's time), then the interstitial it asks for.
    deadline = time.time() + 15.0
    while not is_ad(browser.screenshot()) and time.time() < deadline:
        time.sleep(0.2)
    close_ad(browser, check, "the timed mode's loading")
    time.sleep(3.5)  # the objective shows
    tap(browser, 270, 600)  # Go!
    time.sleep(1.0)
    before = browser.screenshot()
    browser.touch("touchStart", 270, 800)
    try:
        shot = sample_track(browser, check, "timed level 1, held", lambda shot: False, 20)
    finally:
        browser.touch("touchEnd", 270, 800)
    keep(shot, "timed-mode")
    check(colours(shot) > 4 and not is_ad(shot) and difference(before, shot) > 0.05
          and browser.evaluate("Module.tapstrideExit") is None,
          f"the timed mode plays: {difference(before, shot):.1%} of the screen changed over a held run")


def check_no_warnings(browser, since, check, what):
    """Not one warning or error from the page since event `since`; the ones seen are listed."""
    browser.evaluate("0")  # takes in the events that came meanwhile
    seen = browser.warnings(since)
    check(not seen, f"no warning from the page over {what}" + "".join(f"\n        {line}" for line in seen))


def water_like(p):
    """The harbour's water and the river under a bridge, lit and lightly fogged: blue, not sky."""
    return p[2] > p[0] + 80 and p[1] > p[0] + 50 and p[2] > p[1] + 30


def track_like(p):
    """The harbour's sandy track and its bridges' deck, in sun or shadow (not the kerbs)."""
    return p[0] > p[2] + 25 and p[1] > p[2] + 20


def water_on_track(png, column=270, rows=(430, 640), lane=(500, 546)):
    """Points of the ground drawn through the track just ahead of the runner. The race's cameras
    look at a point 10 m ahead of the runner on its lane, which stays near the picture's middle:
    there, a little under the centre (`lane` rows of `column`), the lane shows, or a racer or a
    hurdle on it, never the water. And on each of `rows` walked out from that column while it
    shows track, water with track on both sides counts; water beside the track lies past a kerb,
    where the walk has stopped."""
    w, _, image = png_pixels(png)
    found = [(column, y) for y in range(lane[0], lane[1], 2) if water_like(image[y][column * 3:column * 3 + 3])]
    for y in range(rows[0], rows[1], 2):
        row = image[y]
        if not track_like(row[column * 3:column * 3 + 3]):
            continue
        for step in (-1, 1):
            x, water = column, []
            while 0 <= x + step < w:
                x += step
                p = row[x * 3:x * 3 + 3]
                if water_like(p):
                    water.append(x)
                elif track_like(p):
                    found += [(v, y) for v in water]
                    water = []
                else:
                    break
    return found


def progress(png, row=45, left=95, right=385):
    """The race's progress bar at the top: the share of it filled green."""
    _, _, image = png_pixels(png)
    return sum(p[1] > p[0] + 60 and p[1] > p[2] + 60
               for p in (image[row][x * 3:x * 3 + 3] for x in range(left, right))) / (right - left)


def sample_track(browser, check, what, until, seconds):
    """The track's own pixels, on the software renderer: screenshots for `seconds` or until
    `until(shot)`, and none may show the water through the track ahead of the runner. Returns
    the last screenshot."""
    shots, bad, started = 0, [], time.time()
    shot = None
    while time.time() - started < seconds:
        shot = browser.screenshot()
        if until(shot):
            break
        shots += 1
        hits = water_on_track(shot)
        if hits:
            bad.append(len(hits))
            keep(shot, f"water-on-track-{what}-{shots}")
    if shot:
        keep(shot, f"track-{what}")
    check(shots >= 10 and not bad, f"{what}: water through the track in {len(bad)} of {shots} screenshots"
          + (f" ({max(bad)} points at most)" if bad else ""))
    return shot


def start_server(folder, *flags, port=0):
    """serve.py on the port (0: a free one); returns the process and the shipped page's address."""
    server = subprocess.Popen([sys.executable, os.path.join(kHere, "serve.py"), folder, "--port", str(port), *flags],
                              stdout=subprocess.PIPE, text=True, preexec_fn=end_with_parent)
    line = server.stdout.readline()
    if not line:
        server.wait()
        raise RuntimeError(f"serve.py {folder} did not start")
    return server, line.split()[-1]


def stop_server(server):
    server.terminate()
    server.wait()


def request(url, path, encoding=None, etag=None):
    """(status, headers in lower case, body as sent) of a GET; Accept-Encoding as given
    (None: identity only)."""
    host, _, port = url.split("/")[2].partition(":")
    connection = http.client.HTTPConnection(host, int(port), timeout=30)
    headers = {"Accept-Encoding": encoding or "identity"}
    if etag:
        headers["If-None-Match"] = etag
    try:
        connection.request("GET", path, headers=headers)
        response = connection.getresponse()
        return response.status, {k.lower(): v for k, v in response.getheaders()}, response.read()
    finally:
        connection.close()


def check_server(folder, url, check):
    """What the server sends, file by file: only the page's own files; gzip when accepted."""
    with open(os.path.join(folder, "site.json")) as f:
        site = json.load(f)
    hashed = {name.rsplit(".", 1)[1]: name for name, entry in site["files"].items() if entry["immutable"]}
    forever, fresh = "public, max-age=31536000, immutable", "no-cache"
    # path, Accept-Encoding, status, Content-Encoding, Cache-Control
    cases = [("/", "gzip", 404, None, None),
             ("/CMakeFiles/", "gzip", 404, None, None),
             ("/libtapstride_app.a", "gzip", 404, None, None),
             ("/tapstride.wasm", "gzip", 404, None, None),  # the linker's copy, not the page's
             ("/site.json", "gzip", 404, None, None),
             ("/../CMakeCache.txt", "gzip", 404, None, None),
             ("/%2e%2e/CMakeCache.txt", "gzip", 404, None, None),
             ("/.%2Ftapstride.html", "gzip", 404, None, None),
             ("/tapstride.html", "gzip, deflate, br", 200, "gzip", fresh),
             ("/tapstride.html?start-scene=Race", "gzip", 200, "gzip", fresh),
             ("/service-worker.js", "gzip", 200, "gzip", fresh),
             ("/manifest.webmanifest", None, 200, None, fresh),
             ("/" + hashed["wasm"], "gzip", 200, "gzip", forever),
             ("/" + hashed["wasm"], None, 200, None, forever),
             ("/" + hashed["data"], "br, gzip;q=0", 200, None, forever),
             ("/" + hashed["js"], "*", 200, "gzip", forever),
             ("/test.html", "gzip", 200, "gzip", fresh)]
    for path, encoding, status, sent_as, caching in cases:
        got, headers, body = request(url, path, encoding)
        what = f"{path} (Accept-Encoding: {encoding or 'identity'})"
        if status != 200:
            check(got == status, f"{what}: {got}, wanted {status}")
            continue
        name = path[1:].split("?")[0]
        with open(os.path.join(folder, name), "rb") as f:
            same = (gzip.decompress(body) if sent_as else body) == f.read()
        check(got == 200 and headers.get("content-encoding") == sent_as and headers.get("cache-control") == caching
              and "accept-encoding" in headers.get("vary", "").lower() and same,
              f"{what}: {got}, {headers.get('content-encoding') or 'not encoded'}, {headers.get('cache-control')}, "
              f"the file's bytes: {same}")
    _, headers, _ = request(url, "/tapstride.html", "gzip")
    got, _, body = request(url, "/tapstride.html", "gzip", etag=headers.get("etag"))
    check(got == 304 and not body, f"the page asked again with its ETag: {got}, {len(body)} bytes")
    plain, plain_url = start_server(folder)
    try:
        got = [request(plain_url, path, "gzip")[0] for path in ("/test.html", "/tapstride.html")]
        check(got == [404, 200], f"without --test the test page is 404 and the page 200: {got}")
    finally:
        stop_server(plain)


def wire(browser, since, folder, check):
    """The bytes that came over the wire for the page loaded since event `since`."""
    browser.evaluate("0")  # takes in the events that came meanwhile
    requests = browser.network(since)
    with open(os.path.join(folder, "site.json")) as f:
        site = json.load(f)
    parts, total = [], 0
    for url, r in sorted(requests.items()):
        name = url.rsplit("/", 1)[1].split("?")[0]
        n = r["bytes"] or 0
        total += n
        parts.append(f"{name} {n / 1e6:.3f} MB")
        entry = site["files"].get(name)
        if entry and entry["immutable"]:
            raw = os.path.getsize(os.path.join(folder, name))
            check(r["headers"].get("content-encoding") == "gzip" and 0 < n < raw,
                  f"{name} came gzipped: {n} bytes on the wire for {raw}")
    return total, ", ".join(parts)


def offline_copy(browser):
    """The names of the page's caches, once its offline worker is active."""
    return browser.evaluate("navigator.serviceWorker.ready.then(function(r) {"
                            "  return new Promise(function(done) {"
                            "    (function wait() { r.active && r.active.state === 'activated' ? done() : setTimeout(wait, 50); })();"
                            "  });"
                            "}).then(function() { return caches.keys(); })", wait=True)


def set_offline(browser, offline):
    browser.call("Network.emulateNetworkConditions", offline=offline, latency=0, downloadThroughput=-1,
                 uploadThroughput=-1)


def make_page(folder, manifest):
    """The build's last step (web/make_page.py) on a folder holding the linker's three files."""
    parts = {name: os.path.join(kHere, file) for name, file in
             (("shell", "shell.html"), ("hooks", "test-hooks.js"), ("worker", "service-worker.js"), ("icon", "icon.svg"))}
    subprocess.run([sys.executable, os.path.join(kHere, "make_page.py"), folder, "--manifest", manifest,
                    *[a for name, path in parts.items() for a in ("--" + name, path)]],
                   check=True, stdout=subprocess.DEVNULL)
    with open(os.path.join(folder, "site.json")) as f:
        return json.load(f)["build"]


def check_new_build(browser, folder, check):
    """A copy of the page on a server of its own (an origin of its own), visited once; then a
    new build of it (another manifest): the new worker's cache holds the new build, and the old
    build's cache is gone."""
    with tempfile.TemporaryDirectory() as copy:
        for ext in ("js", "wasm", "data"):
            shutil.copy(os.path.join(folder, "tapstride." + ext), copy)
        manifest = os.path.join(copy, "manifest.in")
        shutil.copy(os.path.join(kHere, "manifest.webmanifest"), manifest)
        old = make_page(copy, manifest)
        server, url = start_server(copy)
        try:
            start_page(browser, url, check, "the first visit of the copy")
            check(offline_copy(browser) == [f"tapstride-{old}"], "the copy's first visit leaves its offline copy")
            with open(manifest) as f:
                changed = json.load(f)
            changed["description"] += " A new build."
            with open(manifest, "w") as f:
                json.dump(changed, f)
            new = make_page(copy, manifest)
            # The browser looks for a new worker on its own when a page of the folder opens; with
            # the game running in this headless Chromium that check never completes, so it is
            # asked for from another document of the folder (the icon), as a later visit would.
            browser.call("Page.navigate", url=url.rsplit("/", 1)[0] + "/icon.svg")
            time.sleep(0.5)
            browser.evaluate("navigator.serviceWorker.getRegistration().then(function(r) { return r.update(); })"
                             ".then(function() { return 0; })", wait=True)
            deadline, caches = time.time() + 30, None
            while time.time() < deadline:
                caches = browser.evaluate("caches.keys()", wait=True)
                if caches == [f"tapstride-{new}"]:
                    break
                time.sleep(0.2)
            kept = browser.evaluate(f"caches.match('manifest.webmanifest', {{cacheName: 'tapstride-{new}'}})"
                                    ".then(function(r) { return r ? r.text() : ''; })", wait=True)
            check(new != old and caches == [f"tapstride-{new}"] and "A new build." in kept,
                  f"a new build's worker replaces the offline copy: caches {caches} (build {old}, then {new})")
        finally:
            stop_server(server)


def other_tabs_closed(browser):
    """Closes every page but the game's (a link opened in a new tab) and brings the game's to the front."""
    for target in browser.call("Target.getTargets")["targetInfos"]:
        if target["type"] == "page" and "/test.html" not in target["url"]:
            browser.call("Target.closeTarget", targetId=target["targetId"])
    browser.call("Page.bringToFront")


def key(browser, name, code, text=""):
    """A key of a desktop keyboard pressed and released (text: the character it types)."""
    browser.call("Input.dispatchKeyEvent", type="keyDown", key=name, code=code, text=text,
                 windowsVirtualKeyCode=ord(text.upper()) if text else {"Backspace": 8, "Enter": 13}[name])
    browser.call("Input.dispatchKeyEvent", type="keyUp", key=name, code=code, windowsVirtualKeyCode=0)


def check_phone_menu(base, check):
    """A first start as on a phone: the privacy link opens its page and that is the consent,
    so the consent panel does not come back after a reload; the timed menu's name field takes
    text as a soft keyboard sends it (inserted text, an IME composition) and a desktop's keys
    (a letter, Backspace), and Play saves it; the buttons' vibration rumbles."""
    browser = Browser(540, 960)
    try:
        url = f"{base}/test.html"
        start_page(browser, url, check, "the first frame of a first start")
        wait_for_screen(browser, browser.screenshot(), 8.0, share=0.1)  # the splash, then the consent panel over the menu
        time.sleep(1.0)
        panel = browser.screenshot()
        pages = len([t for t in browser.call("Target.getTargets")["targetInfos"] if t["type"] == "page"])
        tap(browser, 270, 725)  # "Privacy policy"
        time.sleep(1.5)
        opened = len([t for t in browser.call("Target.getTargets")["targetInfos"] if t["type"] == "page"]) - pages
        log = browser.evaluate("FS.readFile('/saves/tapstride.log', {encoding: 'utf8'})")
        consent = saved(browser).get("Consent")
        check(opened == 1 and consent == 1 and "not opened" not in log,
              f"the privacy page opens in a tab ({opened} opened) and records consent: \"Consent\" {consent}")
        other_tabs_closed(browser)
        start_page(browser, url, check, "the first frame after the consent")
        wait_for_screen(browser, browser.screenshot(), 8.0, share=0.1)  # the splash, then the menu
        time.sleep(1.0)
        menu = browser.screenshot()
        unlike = difference(panel, menu)
        check(unlike > 0.1, f"after a reload the consent panel does not come back: {unlike:.1%} unlike it")
        if unlike <= 0.1:
            tap(browser, 270, 635)  # "I agree", so that what follows is seen all the same
            time.sleep(2.0)
        tap(browser, 397, 345)  # "Race the clock"
        time.sleep(2.0)
        keep(close_ad(browser, check, "race the clock"), "timed-menu")
        tap(browser, 270, 185)  # the name field
        time.sleep(0.5)
        focused = browser.evaluate("document.activeElement && document.activeElement.id")
        box = browser.evaluate("(function(r) { return [r.left, r.top, r.right, r.bottom]; })"
                               "(document.getElementById('text-entry').getBoundingClientRect())") if focused else None
        check(focused == "text-entry" and box[0] <= 270 <= box[2] and box[1] <= 185 <= box[3],
              f"a tap on the name field gives the focus to the page's input over it: {focused}, at {box}")
        browser.call("Input.insertText", text="Zoë")
        time.sleep(0.2)
        browser.call("Input.imeSetComposition", text="かな", selectionStart=2, selectionEnd=2)
        time.sleep(0.2)
        browser.call("Input.insertText", text=" Lee<>")  # ends the composition with this text
        time.sleep(0.2)
        key(browser, "x", "KeyX", "x")
        time.sleep(0.2)
        key(browser, "Backspace", "Backspace")
        time.sleep(0.3)
        keep(browser.screenshot(), "timed-menu-name")
        tap(browser, 270, 715)  # Play
        time.sleep(1.0)
        name = saved(browser).get("PlayerName")
        left = browser.evaluate("document.activeElement && document.activeElement.id")
        check(name == "Zoë Lee" and left != "text-entry",
              f"typed by a soft keyboard, an IME and keys, Play saves the name: {name!r} (focus then on {left!r})")
        log = browser.evaluate("FS.readFile('/saves/tapstride.log', {encoding: 'utf8'})")
        rumble = [line for line in log.splitlines() if line.startswith("vibration:")]
        check("vibration: rumbled 90 ms" in rumble and not any("no device can rumble" in l for l in rumble),
              f"the menu's buttons rumble the phone, and the log says so: {rumble}")
    finally:
        browser.close()


# A friend's run of level 3 that the native game takes (tests/menus and tests/app race it).
kChallengeCode = os.path.join(kHere, "..", "tests", "fixtures", "runs", "friend-race-level3.code")


def check_challenge_link(base, check):
    """A friend's link as a phone opens it: the page's #ghost=CODE offers that level over the
    menu once the first start's consent is given, and Race, tapped, races it, though it is still locked on this first start (a practice
    that pays nothing); a code the game refuses is a notice, and the game starts as without it."""
    with open(kChallengeCode) as f:
        code = f.read().strip()
    offered = "ChallengeOffer: A friend challenges you to level 3"
    # A code the game refuses, and one far past the longest (the page cuts it first).
    for ghost, refused in ((code, None), ("not!a!code", "character"), ("A" * 5000, "too long")):
        browser = Browser(540, 960)
        try:
            log = lambda: browser.evaluate("FS.readFile('/saves/tapstride.log', {encoding: 'utf8'})")
            start_page(browser, f"{base}/test.html?ads=no-fill#ghost={ghost}", check, "a friend's link")
            if not refused:
                # A first start: the offer waits until the consent panel is answered.
                wait_for_screen(browser, browser.screenshot(), 8.0, share=0.1)  # the splash, then the menu
                time.sleep(1.0)
                tap(browser, 270, 635)  # I agree
            deadline = time.time() + 15.0
            while offered not in log() and time.time() < deadline and not refused:
                time.sleep(0.2)
            time.sleep(1.0)
            if refused:
                keep(browser.screenshot(), "challenge-refused")
                said = [line for line in log().splitlines() if "notice: This challenge cannot be raced" in line]
                check(said and refused in said[0] and offered not in log() and browser.evaluate("Module.tapstrideExit") is None,
                      f"a refused code is a notice and the game runs on: {said}")
                continue
            offer = browser.screenshot()
            keep(offer, "challenge-offer")
            check(offered in log() and colours(offer) > 4, "a friend's link offers its level over the menu")
            tap(browser, 270, 540)  # Race
            deadline = time.time() + 30.0
            while "GamePlay: level 3 is locked" not in log() and time.time() < deadline:
                time.sleep(0.2)
            time.sleep(2.0)
            race = browser.screenshot()
            keep(race, "challenge-race")
            practice = [line for line in log().splitlines() if "level 3 is locked" in line]
            check(practice and difference(offer, race) > 0.2 and saved(browser).get("SelectedLevel") == 2,
                  f"Race, tapped, races the friend's level 3 as a practice: {practice}, "
                  f"{difference(offer, race):.1%} unlike the offer, \"SelectedLevel\" {saved(browser).get('SelectedLevel')}")
        finally:
            browser.close()


# Installed before the page's scripts: tsCommitAfter(ms, text) arms a watch on the store's
# journal, and window.tsCommitted is the time of the first write to it `ms` or more after the
# first frame (and, with `text`, that carries those bytes: a saved key's name), set once the
# frame that wrote it is over (its commit complete, and whatever the store's commit does after
# it done).
kCommitWatch = """
(function() {
  var after = null, text = null;
  window.tsCommitted = 0;
  window.tsCommitAfter = function(ms, carrying) {
    after = ms;
    text = carrying ? Array.from(carrying, function(c) { return c.charCodeAt(0); }) : null;
    window.tsCommitted = 0;
  };
  var carries = function(buffer, offset, length) {
    if (!text) return true;
    for (var i = offset; i + text.length <= offset + length; i++) {
      var j = 0;
      while (j < text.length && buffer[i + j] === text[j]) j++;
      if (j === text.length) return true;
    }
    return false;
  };
  (function wrap() {
    if (typeof FS === 'undefined' || !FS.write) return setTimeout(wrap, 1);
    var write = FS.write;
    FS.write = function(stream) {
      var result = write.apply(this, arguments);
      if (after !== null && /save\\.db-wal$/.test(stream.path || '') && Module.tapstrideFirstFrame &&
          performance.now() >= Module.tapstrideFirstFrame + after && carries(arguments[1], arguments[2], arguments[3])) {
        after = null;
        Promise.resolve().then(function() { window.tsCommitted = performance.now(); });
      }
      return result;
    };
  })();
})();
"""


def race_by_touch(browser, seconds=150.0):
    """Plays the race under way by touch as the game's hint (the test page's ?hints=1) says:
    taps the start picture, then holds a finger down while the careful driver would run and
    lifts it while it would wait, until the race has ended. Each change is heard as it comes (a
    promise the page settles), so a touch lags the hint by a DevTools round trip. Returns the
    touches made and the last report (Module.tapstrideHint)."""
    wait = ("new Promise(function(done) {{ var h = Module.tapstrideHint, now = h ? h.hint : 'none';"
            " if (now !== {!r}) return done(now); Module.tapstrideHintWaiter = done;"
            " setTimeout(function() {{ done(Module.tapstrideHint ? Module.tapstrideHint.hint : 'none'); }}, 1000); }})")
    hint, holding, started, touches = None, False, False, 0
    deadline = time.time() + seconds
    while time.time() < deadline:
        hint = browser.evaluate(wait.format(hint or ""), wait=True)
        if hint == "start":
            tap(browser, 270, 480)  # the "tap to start" picture; tapped again while it stays
            started = True
        elif hint in ("hold", "wait") and (hint == "hold") != holding:
            browser.touch("touchStart" if not holding else "touchEnd", 270, 700)
            holding, touches = not holding, touches + 1
        elif hint == "none" and started and not holding:
            break
        elif hint == "none" and holding:
            browser.touch("touchEnd", 270, 700)
            holding = False
    return touches, browser.evaluate("Module.tapstrideHint")


def wait_for_report(browser, test, seconds):
    """The page's last report once `test` (a JS expression of `h`) holds for it, or the last one."""
    return browser.wait_for(f"(function(h) {{ return h && ({test}) ? h : null; }})(Module.tapstrideHint)",
                            timeout=seconds, what=test)


# The challenge's pages: no ads in the way, the hints, and frames of 1/60 s each, so that the
# run A shares replays frame for frame in B's page, which races it headless before offering it
# (a run raced on frames of the wall clock's length may part from its record there).
kFlowPage = "test.html?ads=no-fill&hints=1&fixed-step=1"


def check_challenge_flow(base, check):
    """The whole challenge by touch, as two phones play it: A wins level 1 ("New best!"),
    restarts it and races its own ghost to a win, and taps "Challenge a friend" (the page's
    share sheet stubbed to keep the text); B, a fresh profile, opens that link, taps Race on the
    offer, races the friend's ghost to a win and sees the gap at the line and on the panel."""
    started = time.time()
    shared = None
    browser = Browser(540, 960)
    try:
        log = lambda: browser.evaluate("FS.readFile('/saves/tapstride.log', {encoding: 'utf8'})")
        start_page(browser, f"{base}/{kFlowPage}", check, "profile A's first start")
        screen = wait_for_screen(browser, browser.screenshot(), 8.0, share=0.1)  # the splash, then the menu
        time.sleep(1.0)
        for x, y in [(270, 635), (270, 250), (270, 655), (74, 230)]:  # agree, Play, Choose level, level 1
            tap(browser, x, y)
            screen = wait_for_screen(browser, screen, 3.0)
            time.sleep(0.8)
        touches, report = race_by_touch(browser)
        report = wait_for_report(browser, "h.newBest", 10.0)
        keep(browser.screenshot(), "flow-a-first-win")
        check(report and report["newBest"] and saved(browser).get("TotalLevelsUnlocked", 0) >= 1,
              f"profile A wins level 1 by {touches} touches and the complete panel says \"New best!\": {report}")
        tap(browser, 270, 570)  # Restart
        report = wait_for_report(browser, "h.ghost", 15.0)
        time.sleep(1.0)
        keep(browser.screenshot(), "flow-a-ghost")
        check(report and report["ghost"], f"restarted, level 1 races A's best run as its ghost: {report}")
        touches, report = race_by_touch(browser)
        report = wait_for_report(browser, "h.panelGap", 10.0)
        check(report and report["panelGap"], f"A beats the ghost by {touches} touches: the gap {report and report['panelGap']}")
        browser.evaluate("navigator.share = function(data) { window.tapstrideShared = data; return Promise.resolve(); }; "
                         "navigator.canShare = function() { return true; }; true")
        time.sleep(1.0)
        keep(browser.screenshot(), "flow-a-complete")
        tap(browser, 270, 750)  # Challenge a friend
        data = browser.wait_for("window.tapstrideShared", timeout=10, what="the shared link")
        shared = data.get("url") or data.get("text")
        page = f"{base}/{kFlowPage}"
        code = shared.split("#ghost=", 1)[1] if shared and "#ghost=" in shared else ""
        check(shared.startswith(page + "#ghost=") and 0 < len(code) < 1000,
              f"\"Challenge a friend\" shares the page's address + #ghost= + a code of {len(code)} characters")
    finally:
        browser.close()
    if not shared:
        return
    browser = Browser(540, 960)
    try:
        log = lambda: browser.evaluate("FS.readFile('/saves/tapstride.log', {encoding: 'utf8'})")
        start_page(browser, shared, check, "profile B opening the link")
        # A first start: the consent panel comes first, the offer once it is answered.
        wait_for_screen(browser, browser.screenshot(), 8.0, share=0.1)  # the splash, then the menu
        time.sleep(1.0)
        offered = "ChallengeOffer: A friend challenges you to level 1"
        check(offered not in log(), "B's first start asks for consent before it offers the friend's level")
        tap(browser, 270, 635)  # I agree
        deadline = time.time() + 15.0
        while offered not in log() and time.time() < deadline:
            time.sleep(0.2)
        time.sleep(1.0)
        keep(browser.screenshot(), "flow-b-offer")
        notices = [line for line in log().splitlines() if line.startswith("notice:")]
        check(offered in log(), f"B, a fresh profile, opens the link and the menu offers A's level 1: {notices or 'no notice'}")
        if offered not in log():
            return
        tap(browser, 270, 540)  # Race
        report = wait_for_report(browser, "h.ghost", 30.0)
        check(report and report["ghost"], f"B's Race on the offer races level 1 with the friend's ghost: {report}")
        touches, report = race_by_touch(browser)
        line = wait_for_report(browser, "h.lineGap", 5.0)
        keep(browser.screenshot(), "flow-b-line")
        report = wait_for_report(browser, "h.panelGap", 10.0)
        keep(browser.screenshot(), "flow-b-complete")
        gap = re.compile(r"^[\u2212+]?\d+\.\d\d s$")
        check(line and gap.match(line["lineGap"]) and report["panelGap"] == line["lineGap"],
              f"B beats the friend's ghost by {touches} touches: the gap {line and line['lineGap']!r} at the line "
              f"and {report and report['panelGap']!r} on the panel")
    finally:
        browser.close()
    print(f"      the challenge by touch took {time.time() - started:.0f} s")


def stored(browser, base):
    """The store as the page's storage (IndexedDB) holds it, read from another document of the
    folder, so that no game runs and writes: {key: value}, empty when nothing is there."""
    browser.call("Page.navigate", url=f"{base}/icon.svg")
    time.sleep(0.5)
    files = browser.evaluate("""new Promise(function(done) {
      var open = indexedDB.open('/saves');
      open.onerror = function() { done({}); };
      open.onsuccess = function() {
        var db = open.result, out = {};
        if (!db.objectStoreNames.contains('FILE_DATA')) { db.close(); return done({}); }
        var tx = db.transaction(['FILE_DATA']), files = tx.objectStore('FILE_DATA');
        ['/saves/save.db', '/saves/save.db-wal'].forEach(function(name) {
          var get = files.get(name);
          get.onsuccess = function() { if (get.result && get.result.contents) out[name] = Array.from(get.result.contents); };
        });
        tx.oncomplete = function() { db.close(); done(out); };
      };
    })""", wait=True)
    if "/saves/save.db" not in files:
        return {}
    return store_entries(files["/saves/save.db"], files.get("/saves/save.db-wal"))


def crash_after_commit(base, query, after_ms, delay_ms, how, profile, carrying=None, confirmed=False):
    """The page at test.html?query on a browser of that profile; `delay_ms` after the first
    commit `after_ms` or more after its first frame (that writes the text `carrying`, when
    given), or, with `confirmed`, as soon as the browser has confirmed that commit's write to
    the page's storage, the page's renderer is crashed ("crash") or the browser killed
    ("kill"); returns the ms from the commit to the order, measured here."""
    browser = Browser(540, 960, profile=profile)
    try:
        browser.call("Page.addScriptToEvaluateOnNewDocument", source=kCommitWatch)
        browser.call("Page.navigate", url=f"{base}/test.html?{query}")
        browser.wait_for("typeof Module !== 'undefined' && Module.tapstrideFirstFrame && typeof tsCommitAfter === 'function'",
                         timeout=60, what="the first frame")
        browser.evaluate(f"tsCommitAfter({after_ms}, {json.dumps(carrying)}); 0")
        deadline = time.time() + 240
        while not browser.evaluate("window.tsCommitted"):
            if time.time() > deadline:
                raise TimeoutError("no commit came")
        seen = time.perf_counter()
        if confirmed:
            # The commit's own number was sent in the frame that wrote it (tsCommitted is set once
            # that frame's task ends); the store hears it kept once IndexedDB completes it.
            browser.wait_for("Module.tapstrideSaves && Module.tapstrideSaves.kept >= Module.tapstrideSaves.sent",
                             timeout=30, what="the commit's write confirmed")
        time.sleep(max(0.0, delay_ms / 1000 - 0.0005))
        late = (time.perf_counter() - seen) * 1000
        if how == "crash":
            browser.post("Page.crash")
            time.sleep(0.5)
        else:
            browser.kill()
        return late
    finally:
        browser.close()


def check_win_survives_crash(base, check):
    """A race won, and its page's renderer crashed as soon as the browser confirmed the win's
    commit (the store is told so, a few ms after it): the browser started again on its profile
    finds the win in the page's storage. (A crash at fixed delays after the commit, which on a
    busy machine can come before IndexedDB has the write, is bench/web_saves_after_kill.py's.)"""
    with tempfile.TemporaryDirectory() as profile:
        # The win's payout is the first commit to write the balance's key: a race started on its
        # own has no first-run grant, and the level is unlocked before the payout.
        late = crash_after_commit(base, "start-scene=Race&drive=careful&level=1&seed=1", 0, 0, "crash", profile,
                                  carrying="TotalCoinsEarned", confirmed=True)
        browser = Browser(540, 960, profile=profile)
        try:
            kept = stored(browser, base)
        finally:
            browser.close()
        check(kept.get("TotalCoinsEarned", 0) > 0 and kept.get("TotalLevelsUnlocked", 0) >= 1,
              f"a win, then the page crashed {late:.0f} ms after its commit, once its write was confirmed: still saved, "
              f"{kept.get('TotalCoinsEarned')} coins, level {kept.get('TotalLevelsUnlocked')} unlocked")


# A phone on a middling mobile network: 9 Mbit/s down, 3 Mbit/s up, 170 ms round trip.
kPhoneNetwork = {"latency": 170, "downloadThroughput": 9e6 / 8, "uploadThroughput": 3e6 / 8}
kFirstVisitBytes = 2.6e6


def phone_loads(folder, check):
    """A phone's first visit over kPhoneNetwork, its cache empty, then a second visit in a
    browser started again on the same profile with the network off (the server stopped too: the
    offline worker alone serves it). Returns the ms to the first frame of each and the first
    visit's bytes on the wire; the bytes must stay within kFirstVisitBytes."""
    server, url = start_server(folder)
    with tempfile.TemporaryDirectory() as profile:
        try:
            browser = Browser(540, 960, profile=profile)
            try:
                browser.call("Network.emulateNetworkConditions", offline=False, **kPhoneNetwork)
                mark = len(browser.events)
                first_ms, _ = start_page(browser, url, check, "the phone's first visit")
                time.sleep(0.5)
                total, parts = wire(browser, mark, folder, check)
                check(total <= kFirstVisitBytes, f"a first visit takes {total / 1e6:.2f} MB on the wire, "
                                                 f"at most {kFirstVisitBytes / 1e6:.1f} MB: {parts}")
                offline_copy(browser)
            finally:
                browser.close()
            stop_server(server)
            server = None
            browser = Browser(540, 960, profile=profile)
            try:
                set_offline(browser, True)
                second_ms, _ = start_page(browser, url, check, "the phone's second visit, offline")
            finally:
                browser.close()
            return first_ms, second_ms, total
        finally:
            if server:
                stop_server(server)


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
    server, url = start_server(args.folder, "--test")
    check = Check()
    try:
        base = url.rsplit("/", 1)[0]
        check_server(args.folder, url, check)
        browser = Browser(540, 960)
        try:
            # 1. The splash, then the menu; the first visit's bytes.
            mark = len(browser.events)
            first_ms, _ = start_page(browser, url, check, "the first frame")
            splash = browser.screenshot()
            time.sleep(0.5)
            wire_bytes, wire_parts = wire(browser, mark, args.folder, check)
            check(colours(splash) > 1, "the splash draws a picture")
            menu = wait_for_screen(browser, splash, 8.0)  # the splash stays 3 s
            time.sleep(0.5)  # the menu's panel has come in
            menu = browser.screenshot()
            check(colours(menu) > 4 and difference(splash, menu) > 0.01, "the menu follows, a picture with its button")
            quiet = sound(browser)
            print(f"      first frame {first_ms:.0f} ms after the page started loading")

            # 2. Through the menu by taps, as a player goes: the consent panel of a first start,
            # Play, the character store's level choice, level 1; each interstitial ad on the way
            # closed by its X once it can be; then a held touch and a release.
            race = menu
            met = []
            for step, (x, y) in [("agree", (270, 635)), ("play", (270, 250)), ("choose level", (270, 655)),
                                 ("level 1", (74, 230))]:
                tap(browser, x, y)
                wait_for_screen(browser, race, 3.0)
                time.sleep(0.8)  # the new screen has come in, and its interstitial with it
                if step == "agree":
                    check_sound_starts_on_tap(browser, check, quiet, sound(browser))
                shot = close_ad(browser, check, step, met)
                keep(shot, f"menu-{step}")
                check(colours(shot) > 4 and difference(race, shot) > 0.01, f"a tap on {step} changes the screen")
                race = shot
            time.sleep(2.0)
            race = close_ad(browser, check, "the race's start", met)
            check_ad_cap(check, met)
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
            visit_timed_mode(browser, base, check)
            check_no_warnings(browser, mark, check, "the menus, a race and the timed mode")

            # 3. A whole race, played by the game's driver, then a reload. From its countdown to
            # near its line (level 1 is a harbour level), no screenshot shows the water through
            # the track ahead of the runner; past that the cameras look over the water.
            start_page(browser, f"{base}/test.html?start-scene=Race&drive=careful&level=1&seed=1", check, "the driven race")
            sample_track(browser, check, "level 1 from its start to the line",
                         lambda shot: progress(shot) > 0.85 or browser.evaluate("Module.tapstrideExit") is not None, 240)
            browser.wait_for("typeof Module !== 'undefined' && Module.tapstrideExit !== undefined", timeout=240,
                             what="the end of the driven race")
            browser.wait_for("Module.tapstrideSaves && Module.tapstrideSaves.kept >= Module.tapstrideSaves.sent", timeout=30,
                             what="the browser keeping the saves")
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
            # The shipped page takes none of that from its address: it starts on the splash,
            # plays no race by itself and pays nothing.
            start_page(browser, f"{base}/tapstride.html?start-scene=Race&drive=careful&level=40&seed=1", check,
                       "the shipped page with test settings")
            shot = browser.screenshot()
            time.sleep(4.0)
            ended = browser.evaluate("Module.tapstrideExit")
            later = saved(browser)
            check(difference(splash, shot) < 0.05 and ended is None
                  and later.get("TotalCoinsEarned") == after.get("TotalCoinsEarned"),
                  f"the shipped page ignores ?drive=careful&level=40: {difference(splash, shot):.1%} unlike the splash, "
                  f"exit {ended}, {later.get('TotalCoinsEarned')} coins")

            # 3b. The page hidden in a race, and the back key on the main menu.
            check_background_pause(browser, base, check)
            check_back_leaves(browser, base, check)

            # 4. The same races, headless, in the page and natively: the same ends.
            for level in [int(v) for v in args.levels.split(",")] if args.native else []:
                query = f"headless=1&start-scene=Race&drive=careful&level={level}&seed=1"
                mark = len(browser.events)
                browser.call("Page.navigate", url=f"{base}/test.html?{query}")
                browser.wait_for("typeof Module !== 'undefined' && Module.tapstrideExit !== undefined", timeout=240,
                                 what=f"the headless race of level {level}")
                page = [line for line in browser.console_lines(mark) if line.startswith("tapstride: race ")]
                # A level from the address is raced open or locked (a locked one as a practice),
                # in the page as natively.
                with tempfile.TemporaryDirectory() as data:
                    native = subprocess.run([args.native, "--headless", "--data-dir", data, "--start-scene", "Race",
                                             "--drive", "careful", "--level", str(level), "--seed", "1"],
                                            capture_output=True, text=True, timeout=300).stdout.splitlines()
                native = [line for line in native if line.startswith("tapstride: race ")]
                check(page == native and len(page) == 1, f"level {level}: page {page}, native {native}")

            # 5. A refused setting in the address ends the run before any frame: the page says
            # so in place of the loading bar, and does not wait for frames that never come.
            browser.call("Page.navigate", url=f"{base}/test.html?start-scene=Race&level=0")
            code = browser.wait_for("typeof Module !== 'undefined' && Module.tapstrideExit", timeout=60,
                                    what="the end of a refused run")
            shown = browser.evaluate("document.getElementById('status').textContent")
            check(code == 2 and "could not start" in shown, f"level 0 is refused: exit code {code}, the page shows {shown!r}")

            # 6. The second visit with the network off: the page comes from its offline copy. The
            # browser's offline switch holds for the page, not for its worker's own requests, so
            # the server is stopped too; it comes back on the same port after.
            caches = offline_copy(browser)
            with open(os.path.join(args.folder, "site.json")) as f:
                build = json.load(f)["build"]
            check(caches == [f"tapstride-{build}"], f"the offline copy is this build's: {caches}")
            stop_server(server)
            set_offline(browser, True)
            try:
                mark = len(browser.events)
                start_page(browser, url, check, "the first frame offline")
                shot = browser.screenshot()
                served = browser.network(mark)
                check(colours(shot) > 1 and served and all(r["from_worker"] and r["worker_source"] == "cache-storage"
                                                           for r in served.values()),
                      "offline, the page draws from its offline copy: " +
                      ", ".join(f"{u.rsplit('/', 1)[1]} from {r['worker_source']}" for u, r in sorted(served.items())))
            finally:
                set_offline(browser, False)
                server, _ = start_server(args.folder, "--test", port=int(url.split("/")[2].rpartition(":")[2]))
            # 7. A new build replaces the offline copy.
            check_new_build(browser, args.folder, check)
            # 8. A phone's first start: the privacy link's consent, typing a name, vibration.
            check_phone_menu(base, check)
            check_challenge_link(base, check)
            check_challenge_flow(base, check)
            # 9. A win kept through a crash a few ms after its commit.
            check_win_survives_crash(base, check)
            # 10. A phone's first visit over a mobile network, then its second one offline.
            phone = phone_loads(args.folder, check)
        finally:
            browser.close()
        for size in [s for s in args.fps_sizes.split(",") if s and s != "540x960"]:
            w, h = (int(v) for v in size.split("x"))
            b = Browser(w, h)
            try:
                start_page(b, f"{base}/test.html?start-scene=Race", check, "the race")
                b.touch("touchStart", w // 2, h * 3 // 4)
                fps[size] = frames_per_second(b)
            finally:
                b.close()
        print("      frames per second: " + ", ".join(f"{k}: {v:.1f}" for k, v in fps.items()))
        print(f"      first visit: {wire_bytes / 1e6:.2f} MB on the wire ({wire_parts})")
        print(f"      on a phone's network ({kPhoneNetwork['downloadThroughput'] * 8 / 1e6:.0f} Mbit/s, "
              f"{kPhoneNetwork['latency']} ms): first visit {phone[2] / 1e6:.2f} MB, first frame {phone[0]:.0f} ms; "
              f"second visit offline: first frame {phone[1]:.0f} ms")
    finally:
        stop_server(server)
    print("browser test: " + ("passed" if not check.failed else f"{check.failed} failed"))
    return 1 if check.failed else 0


if __name__ == "__main__":
    sys.exit(main())
