#!/usr/bin/env python3
"""Makes the served page from the linker's output in FOLDER (tapstride.js, .wasm, .data).

Each of the three is copied under a name that carries a hash of its content
(tapstride.<hash>.wasm), so a page of one build never loads a file of another; the page
(tapstride.html) and the test page (test.html, the same shell with the test hooks in) name
those copies, and ask for the wasm and the data from their head. The offline worker (service-worker.js) caches the shipped page's files in a cache
named after the build. Every file gets a gzip copy beside it when that is smaller (zopfli's, where
it is installed, for the large ones: a twentieth smaller than gzip -9, and any gzip reader reads it). site.json,
written last, lists what the server may send; copies of an earlier build are removed after it.
Usage: make_page.py FOLDER --shell shell.html --hooks test-hooks.js --worker service-worker.js
       --manifest manifest.webmanifest --icon icon.svg"""
import argparse
import concurrent.futures
import gzip
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys

kHashed = re.compile(r"^tapstride\.[0-9a-f]{16}\.(js|wasm|data)(\.gz)?$")
kPage, kTestPage, kWorker = "tapstride.html", "test.html", "service-worker.js"


def digest(data):
    return hashlib.sha256(data).hexdigest()[:16]


def write(folder, name, data, always=False):
    """Writes a file whole or not at all: a server reading the folder meanwhile never sends half
    of one. A file that already holds the data is left as it is, unless `always`."""
    path = os.path.join(folder, name)
    try:
        with open(path, "rb") as f:
            if f.read() == data and not always:
                return
    except FileNotFoundError:
        pass
    with open(path + ".part", "wb") as f:
        f.write(data)
    os.replace(path + ".part", path)


def fill(template, what, **parts):
    """The template with each {{{ NAME }}} replaced; each must be there exactly once."""
    for key, value in parts.items():
        marker = "{{{ " + key + " }}}"
        if template.count(marker) != 1:
            sys.exit(f"make_page: {what} must hold {marker} exactly once")
        template = template.replace(marker, value)
    return template


kZopfliFrom = 64 * 1024


def pack(folder, name, data):
    """The gzip copy of the file `name` (already written in `folder` with `data`). A name that
    carries its content's hash keeps the copy an earlier run made of it; large files are packed by
    zopfli when it is installed, the rest by gzip -9."""
    path = os.path.join(folder, name + ".gz")
    if kHashed.match(name) and os.path.exists(path):
        with open(path, "rb") as f:
            return f.read()
    if len(data) >= kZopfliFrom and shutil.which("zopfli"):
        done = subprocess.run(["zopfli", "--i5", "-c", os.path.join(folder, name)], stdout=subprocess.PIPE, check=False)
        if done.returncode == 0 and done.stdout:
            return done.stdout
    return gzip.compress(data, 9, mtime=0)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("folder")
    for name in ("shell", "hooks", "worker", "manifest", "icon"):
        parser.add_argument("--" + name, required=True)
    args = parser.parse_args()

    def read(path):
        try:
            with open(path, "rb") as f:
                return f.read()
        except OSError as e:
            sys.exit(f"make_page: cannot read {path}: {e.strerror}")

    files = {}  # served name -> content
    names = {}  # the linker's name -> the hashed one, as the page maps them
    for ext in ("js", "wasm", "data"):
        data = read(os.path.join(args.folder, "tapstride." + ext))
        names["tapstride." + ext] = f"tapstride.{digest(data)}.{ext}"
        files[names["tapstride." + ext]] = data
    files["manifest.webmanifest"] = read(args.manifest)
    files["icon.svg"] = read(args.icon)
    shell = read(args.shell).decode()
    script = json.dumps({"js": "tapstride.js", "bytes": len(files[names["tapstride.data"]])})
    # The page's head asks for the wasm, the data and the js at once, before any script of the
    # page runs. crossorigin makes the first two the same requests as the page's own fetches
    # (same-origin credentials), which the browser then answers from them.
    preload = "\n".join([f'<link rel="preload" href="{names["tapstride." + ext]}" as="fetch" crossorigin>'
                          for ext in ("wasm", "data")] + [f'<link rel="preload" href="{names["tapstride.js"]}" as="script">'])

    def page(hooks):
        return fill(shell, args.shell, PRELOAD=preload, SCRIPT=script, FILES=json.dumps(names), HOOKS=hooks).encode()
    files[kPage] = page("")
    # The build's name covers everything the worker caches, so any change is a new cache.
    build = digest("".join(f"{n}:{digest(files[n])}\n" for n in sorted(files)).encode())
    cached = sorted(files)
    head = "const kBuild = " + json.dumps({"cache": "tapstride-" + build, "page": kPage, "files": cached}) + ";\n"
    files[kWorker] = (head + read(args.worker).decode()).encode()
    test = {kTestPage: page(read(args.hooks).decode())}

    def listing(group):
        out = {}
        for name, data in group.items():
            write(args.folder, name, data)
        with concurrent.futures.ThreadPoolExecutor() as pool:
            packs = dict(zip(group, pool.map(lambda name: pack(args.folder, name, group[name]), group)))
        for name, data in group.items():
            entry = {"etag": digest(data), "immutable": bool(kHashed.match(name))}
            packed = packs[name]
            if len(packed) < len(data):
                write(args.folder, name + ".gz", packed)
                entry["gzip"] = name + ".gz"
            elif os.path.exists(os.path.join(args.folder, name + ".gz")):
                os.remove(os.path.join(args.folder, name + ".gz"))
            out[name] = entry
        return out
    site = {"build": build, "files": listing(files), "test": listing(test)}
    write(args.folder, "site.json", (json.dumps(site, indent=1, sort_keys=True) + "\n").encode(), always=True)
    keep = {n for n in files} | {n + ".gz" for n in files}
    for name in os.listdir(args.folder):
        if kHashed.match(name) and name not in keep:
            os.remove(os.path.join(args.folder, name))
    print(f"make_page: build {build}: " + ", ".join(sorted(names.values())))


if __name__ == "__main__":
    main()
