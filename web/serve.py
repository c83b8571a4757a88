#!/usr/bin/env python3
"""Serves the web build's page over HTTP, on 127.0.0.1 unless --host says otherwise.

Only the page's own files are sent: those the build listed in the folder's site.json (the
page, its content-hashed files, the manifest, the icon, the offline worker); the test page
too with --test. Any other path is 404: no listing, nothing else of the folder, nothing above it.
A file goes out gzipped when the browser accepts that; a hashed file may be cached for good,
the others are checked again on every use (no-cache, with an ETag)."""
import argparse
import http.server
import json
import os
import shutil
import sys
import threading
import urllib.parse

kTypes = {".html": "text/html; charset=utf-8", ".js": "text/javascript", ".wasm": "application/wasm",
          ".data": "application/octet-stream", ".webmanifest": "application/manifest+json",
          ".svg": "image/svg+xml"}
kForever = "public, max-age=31536000, immutable"


def accepts_gzip(header):
    """Whether an Accept-Encoding value allows gzip: named (or `*`) with a weight above 0."""
    weights = {}
    for part in header.split(",")[:32]:
        name, _, params = part.strip().partition(";")
        weight = 1.0
        for param in params.split(";"):
            key, _, value = param.strip().partition("=")
            if key.strip().lower() == "q":
                try:
                    weight = float(value)
                except ValueError:
                    weight = 0.0
        weights[name.strip().lower()] = weight
    return weights.get("gzip", weights.get("x-gzip", weights.get("*", 0.0))) > 0


class Site:
    """The build's list of files, read again whenever the build rewrites it."""

    def __init__(self, folder, test):
        self.folder, self.test = folder, test
        self.path = os.path.join(folder, "site.json")
        self.lock = threading.Lock()
        self.stamp, self.files = None, {}
        self.refresh()
        if not self.files:
            sys.exit(f"serve: no page in {folder} (no site.json there): build the web version first")

    def refresh(self):
        try:
            stamp = os.stat(self.path).st_mtime_ns
        except OSError:
            return
        with self.lock:
            if stamp == self.stamp:
                return
            try:
                with open(self.path, encoding="utf-8") as f:
                    site = json.load(f)
                files = dict(site["files"])
                if self.test:
                    files.update(site["test"])
            except (OSError, ValueError, KeyError, TypeError) as e:
                print(f"serve: {self.path} unreadable ({e}); serving the list read before", file=sys.stderr)
                return
            # Plain names only: nothing the list says can reach outside the folder.
            self.files = {name: entry for name, entry in files.items()
                          if isinstance(name, str) and isinstance(entry, dict) and name not in ("", ".", "..")
                          and "/" not in name and "\\" not in name}
            self.stamp = stamp

    def find(self, name):
        self.refresh()
        with self.lock:
            return self.files.get(name)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    timeout = 30  # an idle or stalled connection is closed, so it does not hold a thread for good

    def do_GET(self):
        self.answer(body=True)

    def do_HEAD(self):
        self.answer(body=False)

    def answer(self, body):
        path = urllib.parse.urlsplit(self.path).path
        entry = self.server.site.find(path[1:]) if path.startswith("/") else None
        if entry is None:
            self.send_error(404)
            return
        name = path[1:]
        gzipped = "gzip" in entry and accepts_gzip(self.headers.get("Accept-Encoding", ""))
        file_name = entry["gzip"] if gzipped else name
        etag = f'"{entry.get("etag", "")}{".gz" if gzipped else ""}"'
        try:
            f = open(os.path.join(self.server.site.folder, file_name), "rb")
        except (OSError, TypeError):
            self.send_error(404)
            return
        with f:
            size = os.fstat(f.fileno()).st_size
            matched = etag in [t.strip() for t in self.headers.get("If-None-Match", "").split(",")]
            self.send_response(304 if matched else 200)
            self.send_header("Content-Type", kTypes.get(os.path.splitext(name)[1], "application/octet-stream"))
            self.send_header("Cache-Control", kForever if entry.get("immutable") else "no-cache")
            self.send_header("ETag", etag)
            if "gzip" in entry:
                self.send_header("Vary", "Accept-Encoding")
            if gzipped:
                self.send_header("Content-Encoding", "gzip")
            if not matched:
                self.send_header("Content-Length", str(size))
            self.end_headers()
            if body and not matched:
                try:
                    shutil.copyfileobj(f, self.wfile, 1 << 16)
                except (BrokenPipeError, ConnectionResetError):
                    self.close_connection = True

    def log_message(self, fmt, *args):
        if self.server.verbose:
            super().log_message(fmt, *args)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("folder")
    parser.add_argument("--host", default="127.0.0.1", help="address to listen on (0.0.0.0: every network)")
    parser.add_argument("--port", type=int, default=8080, help="0: any free port")
    parser.add_argument("--test", action="store_true", help="also serve the test page (test.html), which takes test settings from its address")
    parser.add_argument("--verbose", action="store_true")
    args = parser.parse_args()
    if not 0 <= args.port <= 65535:
        sys.exit(f"serve: --port {args.port} is not a port (0 to 65535)")
    site = Site(args.folder, args.test)
    try:
        server = http.server.ThreadingHTTPServer((args.host, args.port), Handler)
    except OSError as e:
        sys.exit(f"serve: cannot listen on {args.host}:{args.port}: {e.strerror}")
    server.site, server.verbose = site, args.verbose
    host, port = server.server_address[:2]
    shown = "127.0.0.1" if host in ("0.0.0.0", "::") else host
    print(f"Tapstride is at http://{shown}:{port}/tapstride.html", flush=True)
    if host in ("0.0.0.0", "::"):
        print("  (listening on every network: open it from a phone by this machine's address)", flush=True)
    if args.test:
        print(f"  the test page: http://{shown}:{port}/test.html", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
