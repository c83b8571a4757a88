#!/usr/bin/env python3
"""Where the offline second visit's time goes, up to the game's first frame. Per folder, a first
visit fills the offline copy of a new profile; then, visit after visit, a browser started again
on that profile with the network off and the server stopped loads the page from its worker alone.
With several folders the visits alternate between them, so a busy machine weighs on all alike.

Usage: web_offline_start.py BUILD_FOLDER... [--runs 5]
A folder is a web build's app/ folder (build/web/app). Prints each folder's median ms after the
navigation's start for each step, and the medians of the first frame."""
import argparse
import json
import os
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web"))
import browser_test  # noqa: E402
from devtools import Browser  # noqa: E402

# Put into the page before its own scripts: the times of the steps the page takes no note of.
kMarks = r"""
(function() {
  var t = window.__marks = {}, gl = window.__gl = [];
  var mark = function(k) { if (!(k in t)) t[k] = performance.now(); };
  var timed = function(owner, name, before, after) {
    var f = owner[name];
    if (!f) return;
    owner[name] = function() {
      mark(before);
      return f.apply(this, arguments).then(function(r) { mark(after); return r; });
    };
  };
  timed(WebAssembly, 'compileStreaming', 'wasm compile asked', 'wasm compiled');
  timed(WebAssembly, 'instantiateStreaming', 'wasm instantiate asked', 'wasm instantiated');
  timed(WebAssembly, 'instantiate', 'wasm instantiate asked', 'wasm instantiated');
  var getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function(type) {
    var from = performance.now(), r = getContext.apply(this, arguments);
    if (/webgl/.test(type)) gl.push([from, performance.now()]);
    return r;
  };
  var M, wrapped = false;
  Object.defineProperty(window, 'Module', {configurable: true, get: function() { return M; }, set: function(v) {
    M = v;
    if (!v) return;
    mark('page script');
    if (wrapped) { mark('runtime js runs'); return; }
    wrapped = true;
    (v.preRun = v.preRun || []).unshift(function() { mark('preRun'); });
    var init = v.onRuntimeInitialized;
    v.onRuntimeInitialized = function() { mark('main() entered'); if (init) return init.apply(this, arguments); };
    var taken = v.getPreloadedPackage;
    Object.defineProperty(v, 'getPreloadedPackage', {configurable: true, get: function() {
      return taken && function() { mark('data taken'); return taken.apply(this, arguments); };
    }, set: function(f) { taken = f; }});
    var log = v.print;
    v.print = function(text) { if (!t['log: ' + text]) t['log: ' + text] = performance.now(); return log.apply(this, arguments); };
  }});
})();
"""


def fill(folder, profile):
    server, url = browser_test.start_server(folder)
    try:
        browser = Browser(540, 960, profile=profile)
        try:
            browser_test.start_page(browser, url, browser_test.Check(), "the first visit")
            browser_test.offline_copy(browser)
        finally:
            browser.close()
    finally:
        browser_test.stop_server(server)
    return url


def visit(url, profile):
    browser = Browser(540, 960, profile=profile)
    try:
        browser.call("Page.addScriptToEvaluateOnNewDocument", source=kMarks)
        browser_test.set_offline(browser, True)
        browser_test.start_page(browser, url, browser_test.Check(), "the offline visit")
        marks = browser.evaluate("JSON.stringify(window.__marks)")
        steps = json.loads(marks)
        steps["first frame"] = browser.evaluate("Module.tapstrideFirstFrame")
        for i, (a, b) in enumerate(json.loads(browser.evaluate("JSON.stringify(window.__gl)"))):
            steps[f"webgl context {i} asked"], steps[f"webgl context {i} made"] = a, b
        nav = json.loads(browser.evaluate("JSON.stringify(performance.getEntriesByType('navigation')[0])"))
        steps["page: worker started"] = nav.get("workerStart", 0)
        steps["page: answered"] = nav["responseStart"]
        steps["page: in"] = nav["responseEnd"]
        steps["page: parsed"] = nav["domInteractive"]
        for r in json.loads(browser.evaluate("JSON.stringify(performance.getEntriesByType('resource'))")):
            name = r["name"].rsplit("/", 1)[1].split(".")[0] + "." + r["name"].rsplit(".", 1)[1]
            if name.endswith((".wasm", ".data", ".js")):
                steps[f"{name}: asked"] = r["startTime"]
                steps[f"{name}: answered"] = r["responseStart"]
                steps[f"{name}: in"] = r["responseEnd"]
        return steps
    finally:
        browser.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("folders", nargs="+")
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as root:
        profiles = [os.path.join(root, str(i)) for i in range(len(args.folders))]
        urls = [fill(folder, profile) for folder, profile in zip(args.folders, profiles)]
        results = [[] for _ in args.folders]
        for run in range(args.runs):
            for i, (url, profile) in enumerate(zip(urls, profiles)):
                results[i].append(visit(url, profile))
                print(f"run {run + 1}, {args.folders[i]}: first frame {results[i][-1]['first frame']:.0f} ms", flush=True)
    for folder, runs in zip(args.folders, results):
        print(f"{folder}: median ms after the navigation's start over {len(runs)} visits")
        names = sorted({k for r in runs for k in r}, key=lambda k: statistics.median(r[k] for r in runs if k in r))
        for name in names:
            got = [r[name] for r in runs if name in r]
            print(f"  {statistics.median(got):7.1f}  {name}" + (f"  (in {len(got)})" if len(got) < len(runs) else ""))
    print("first frame, median ms: " + ", ".join(
        f"{folder} {statistics.median(r['first frame'] for r in runs):.0f}" for folder, runs in zip(args.folders, results)))


if __name__ == "__main__":
    main()
