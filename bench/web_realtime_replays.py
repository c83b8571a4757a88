#!/usr/bin/env python3
"""Whether races played in the page on the wall clock's frames replay as they were raced, on a
phone that drops frames: the browser test's challenge plays on the test page's fixed step, and
this plays the same by touch on real time. Each round is a new profile: the menus by taps,
level 1 won by touches timed from the page's hints, "Challenge a friend", then Restart, a race
against that run's ghost, and "Challenge a friend" again. The page drops the given share of its
animation frames (its next frame comes a display frame late, so that one runs two frames of the
game), and may stall now and then. Each shared run is then replayed natively
(`tapstride replay FILE --headless`, exit 0: as recorded) and opened in a fresh profile's page,
whose menu must offer it (the page races a friend's code headless before it offers it).

Usage: web_realtime_replays.py BUILD_FOLDER NATIVE_GAME [--rounds 3] [--drop 0.3] [--stall-ms 40]
BUILD_FOLDER is a web build's app/ folder (build/web/app), NATIVE_GAME the release build's game
(build/release/app/tapstride) of the same content. Prints a line for each run and a summary;
exits 1 if any run did not replay or was not offered."""
import argparse
import base64
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web"))
import browser_test as bt  # noqa: E402

kPage = "test.html?ads=no-fill&hints=1"
kOffered = "ChallengeOffer: A friend challenges you to level 1"


def dropping_frames(drop, stall_ms):
    """A script for the page, before its own: requestAnimationFrame answers a share `drop` of the
    callbacks a frame late, some of them after a busy wait of up to `stall_ms`."""
    return f"""(function() {{
  var raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = function(cb) {{
    if (Math.random() >= {drop}) return raf(cb);
    return raf(function() {{ return raf(function(t) {{
      var until = performance.now() + (Math.random() < 0.1 ? Math.random() * {stall_ms} : 0);
      while (performance.now() < until) {{}}
      cb(t);
    }}); }});
  }};
}})();"""


def share(browser):
    """Taps "Challenge a friend" on the complete panel; the code shared."""
    browser.evaluate("navigator.share = function(d) { window.tapstrideShared = d; return Promise.resolve(); }; "
                     "navigator.canShare = function() { return true; }; window.tapstrideShared = null; true")
    time.sleep(1.0)
    bt.tap(browser, 270, 750)
    data = browser.wait_for("window.tapstrideShared", timeout=10, what="the shared link")
    return (data.get("url") or data.get("text")).split("#ghost=", 1)[1]


def replays_natively(native, code):
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "run.bin")
        with open(path, "wb") as f:
            f.write(base64.urlsafe_b64decode(code + "=" * (-len(code) % 4)))
        r = subprocess.run([native, "replay", path, "--headless"], capture_output=True, text=True, timeout=300)
    return r.returncode == 0, (r.stdout + r.stderr).strip().splitlines()[-1:]


def offered_in_page(base, code, jank):
    browser = bt.Browser(540, 960)
    try:
        browser.call("Page.addScriptToEvaluateOnNewDocument", source=jank)
        bt.start_page(browser, f"{base}/{kPage}#ghost={code}", lambda ok, what: None, "the friend's link")
        bt.wait_for_screen(browser, browser.screenshot(), 8.0, share=0.1)
        time.sleep(1.0)
        bt.tap(browser, 270, 635)  # I agree: a first start offers the link after its consent
        log = ""
        deadline = time.time() + 60
        while time.time() < deadline:
            log = browser.evaluate("FS.readFile('/saves/tapstride.log', {encoding: 'utf8'})")
            if kOffered in log or "cannot be raced" in log:
                break
            time.sleep(0.5)
        return kOffered in log, [line for line in log.splitlines() if "challenge" in line.lower()][-1:]
    finally:
        browser.close()


def one_round(base, jank):
    """The codes shared after the first win and after the race against its ghost."""
    browser = bt.Browser(540, 960)
    codes = []
    try:
        browser.call("Page.addScriptToEvaluateOnNewDocument", source=jank)
        bt.start_page(browser, f"{base}/{kPage}", lambda ok, what: None, "profile A")
        screen = bt.wait_for_screen(browser, browser.screenshot(), 8.0, share=0.1)
        time.sleep(1.0)
        for x, y in [(270, 635), (270, 250), (270, 655), (74, 230)]:  # agree, Play, Choose level, level 1
            bt.tap(browser, x, y)
            screen = bt.wait_for_screen(browser, screen, 3.0)
            time.sleep(0.8)
        bt.race_by_touch(browser)
        bt.wait_for_report(browser, "h.newBest", 10.0)
        codes.append(("first win", share(browser)))
        bt.tap(browser, 270, 570)  # Restart
        bt.wait_for_report(browser, "h.ghost", 15.0)
        bt.race_by_touch(browser)
        bt.wait_for_report(browser, "h.panelGap", 10.0)
        codes.append(("against its ghost", share(browser)))
    finally:
        browser.close()
    return codes


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("folder")
    parser.add_argument("native")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--drop", type=float, default=0.3)
    parser.add_argument("--stall-ms", type=float, default=40.0)
    args = parser.parse_args()
    jank = dropping_frames(args.drop, args.stall_ms)
    server, url = bt.start_server(args.folder, "--test")
    base = url.rsplit("/", 1)[0]
    bad = runs = 0
    try:
        for r in range(args.rounds):
            for what, code in one_round(base, jank):
                replayed, said = replays_natively(args.native, code)
                offered, heard = offered_in_page(base, code, jank)
                runs += 1
                bad += not (replayed and offered)
                print(f"round {r + 1}, {what}: {len(code)} characters; native replay {'as recorded' if replayed else 'PARTED'} "
                      f"{said}; the friend's page {'offers it' if offered else 'REFUSES it'} {heard}", flush=True)
    finally:
        bt.stop_server(server)
    print(f"{runs - bad} of {runs} runs raced on real-time frames ({args.drop:.0%} of them dropped) replayed and were offered")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
