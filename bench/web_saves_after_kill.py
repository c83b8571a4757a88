#!/usr/bin/env python3
"""How many of the page's first commits (the menu's first-run grant) a browser keeps when it is
ended that many ms after them: the page's renderer crashed (DevTools Page.crash) or the
browser's main process killed (SIGKILL). Each trial is a new profile: the page's first start,
the end after the delay, then a browser started again on the profile reads the page's storage
(IndexedDB) without running the game; kept means the grant ("FirstTimeComing_1") is there.

Usage: web_saves_after_kill.py BUILD_FOLDER... [--delays 0,2,5,10,20] [--trials 4] [--jobs 3]
A folder is a web build's app/ folder (build/web/app). Prints one table per folder: kept/trials
per delay and way of ending, and the ms the ending really came after the commit (median)."""
import argparse
import os
import statistics
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web"))
import browser_test  # noqa: E402
from devtools import Browser  # noqa: E402


def trial(base, delay, how):
    with tempfile.TemporaryDirectory() as profile:
        late = browser_test.crash_after_commit(base, "", 0, delay, how, profile)
        browser = Browser(540, 960, profile=profile)
        try:
            kept = browser_test.stored(browser, base).get("FirstTimeComing_1") == 1
        finally:
            browser.close()
        return kept, late


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("folders", nargs="+")
    parser.add_argument("--delays", default="0,2,5,10,15,20")
    parser.add_argument("--trials", type=int, default=4)
    parser.add_argument("--jobs", type=int, default=3)
    args = parser.parse_args()
    delays = [int(d) for d in args.delays.split(",")]
    for folder in args.folders:
        server, url = browser_test.start_server(folder, "--test")
        base = url.rsplit("/", 1)[0]
        try:
            runs = [(delay, how) for delay in delays for how in ("crash", "kill") for _ in range(args.trials)]
            with ThreadPoolExecutor(args.jobs) as pool:
                results = list(pool.map(lambda run: (run, trial(base, *run)), runs))
        finally:
            browser_test.stop_server(server)
        print(f"{folder}: kept/trials by the delay after the commit (the ending's real delay, median ms)")
        print("  delay ms | Page.crash         | SIGKILL")
        for delay in delays:
            cells = []
            for how in ("crash", "kill"):
                got = [r for (d, h), r in results if d == delay and h == how]
                kept = sum(k for k, _ in got)
                cells.append(f"{kept}/{len(got)} ({statistics.median(l for _, l in got):4.1f} ms)".ljust(18))
            print(f"  {delay:8} | {cells[0]} | {cells[1]}")


if __name__ == "__main__":
    main()
