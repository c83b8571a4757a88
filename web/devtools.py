"""A small client of the browser's DevTools protocol, on the standard library alone: starts a
headless Chromium with a new profile, and talks to one page over a WebSocket written here."""
import base64
import ctypes
import json
import os
import shutil
import signal
import socket
import struct
import subprocess
import tempfile
import time
import urllib.request


def end_with_parent():
    """For a child process (preexec_fn): it gets SIGTERM when the process that started it dies,
    however that one ends, so a killed test leaves no browser or server behind."""
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


class WebSocket:
    """Client side of RFC 6455: masked text frames out, any frames in (fragments joined)."""

    def __init__(self, url, timeout=30):
        assert url.startswith("ws://")
        hostport, _, path = url[5:].partition("/")
        host, _, port = hostport.partition(":")
        self.sock = socket.create_connection((host, int(port or 80)), timeout=timeout)
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall((f"GET /{path} HTTP/1.1\r\nHost: {hostport}\r\nUpgrade: websocket\r\n"
                           f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n\r\n").encode())
        head = b""
        while b"\r\n\r\n" not in head:
            chunk = self.sock.recv(4096)
            if not chunk:
                raise ConnectionError("the browser closed the socket during the handshake")
            head += chunk
        status, _, self.buffer = head.partition(b"\r\n\r\n")
        if b" 101 " not in status.split(b"\r\n")[0]:
            raise ConnectionError(f"no WebSocket: {status.splitlines()[0]!r}")

    def _read(self, n):
        while len(self.buffer) < n:
            chunk = self.sock.recv(1 << 16)
            if not chunk:
                raise ConnectionError("the browser closed the socket")
            self.buffer += chunk
        data, self.buffer = self.buffer[:n], self.buffer[n:]
        return data

    def send(self, text):
        payload = text.encode()
        head = bytes([0x81])
        n = len(payload)
        if n < 126:
            head += bytes([0x80 | n])
        elif n < 1 << 16:
            head += bytes([0x80 | 126]) + struct.pack(">H", n)
        else:
            head += bytes([0x80 | 127]) + struct.pack(">Q", n)
        mask = os.urandom(4)
        self.sock.sendall(head + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(payload)))

    def receive(self):
        message = b""
        while True:
            b0, b1 = self._read(2)
            n = b1 & 0x7F
            if n == 126:
                n = struct.unpack(">H", self._read(2))[0]
            elif n == 127:
                n = struct.unpack(">Q", self._read(8))[0]
            if b1 & 0x80:
                mask = self._read(4)
                data = bytes(b ^ mask[i % 4] for i, b in enumerate(self._read(n)))
            else:
                data = self._read(n)
            opcode = b0 & 0x0F
            if opcode == 0x8:
                raise ConnectionError("the browser closed the WebSocket")
            if opcode in (0x9, 0xA):  # ping, pong: nothing to answer for a short test
                continue
            message += data
            if b0 & 0x80:
                return message.decode()


class Browser:
    """Headless Chromium with a throwaway profile and one page to drive. The browser's own rule
    for sound holds: an audio context starts suspended and runs after the first gesture."""

    def __init__(self, width=540, height=960, binary="chromium", profile=None):
        """`profile`: a profile folder of the caller's, which close() leaves (a browser started
        on it again finds the storage of the last one); none: a new one, removed on close()."""
        self.keep_profile = profile is not None
        self.profile = profile or tempfile.mkdtemp(prefix="tapstride-chromium-")
        # WebGL on SwiftShader through the GPU process, so the page's canvas is composited as on a
        # phone; the software compositor (--disable-gpu) reads every frame back and warns about it.
        flags = ["--headless", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", f"--user-data-dir={self.profile}",
                 "--remote-debugging-port=0", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                 f"--window-size={width},{height}",
                 "--disable-renderer-backgrounding", "--disable-background-timer-throttling"]
        if os.geteuid() == 0:
            flags.append("--no-sandbox")  # Chromium's sandbox refuses to run as root
        # A session of its own: close() ends Chromium's helper processes with it.
        self.process = subprocess.Popen([shutil.which(binary) or binary, *flags, "about:blank"],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                        start_new_session=True, preexec_fn=end_with_parent)
        try:
            self._connect(width, height)
        except BaseException:
            self.close()
            raise

    def _connect(self, width, height):
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        if self.keep_profile and os.path.exists(port_file):
            os.remove(port_file)  # the last browser's
        deadline = time.time() + 30
        while not os.path.exists(port_file) or os.path.getsize(port_file) == 0:
            if time.time() > deadline or self.process.poll() is not None:
                raise RuntimeError("chromium did not start")
            time.sleep(0.05)
        port = open(port_file).read().split()[0]
        pages = json.load(urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list"))
        page = next(p for p in pages if p["type"] == "page")
        self.ws = WebSocket(page["webSocketDebuggerUrl"])
        self.next_id = 0
        self.events = []
        self.call("Page.enable")
        self.call("Runtime.enable")
        self.call("Network.enable")
        self.call("Log.enable")
        self.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=1, mobile=True)
        self.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        self.width, self.height = width, height

    def call(self, method, **params):
        self.next_id += 1
        self.ws.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.ws.receive())
            if message.get("id") == self.next_id:
                if "error" in message:
                    raise RuntimeError(f"{method}: {message['error']}")
                return message.get("result", {})
            self.events.append(message)

    def post(self, method, **params):
        """Sends a command without waiting for its answer (a crashed page never answers)."""
        self.next_id += 1
        self.ws.send(json.dumps({"id": self.next_id, "method": method, "params": params}))

    def kill(self):
        """SIGKILL to the browser's main process, as when the system ends it; then close()."""
        try:
            os.kill(self.process.pid, signal.SIGKILL)
            self.process.wait(timeout=10)
        except (ProcessLookupError, subprocess.TimeoutExpired):
            pass
        self.close()

    def evaluate(self, expression, wait=False):
        """The expression's value; with `wait`, the value its promise settles to."""
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=wait)
        if "exceptionDetails" in result:
            raise RuntimeError(f"{expression}: {result['exceptionDetails'].get('text')}")
        return result["result"].get("value")

    def wait_for(self, expression, timeout=30, what=None):
        deadline = time.time() + timeout
        while time.time() < deadline:
            value = self.evaluate(expression)
            if value:
                return value
            time.sleep(0.05)
        raise TimeoutError(f"waited {timeout} s for {what or expression}")

    def screenshot(self):
        """A PNG of the page, encoded for speed (every row Up-filtered, quick to read back)."""
        return base64.b64decode(self.call("Page.captureScreenshot", format="png", optimizeForSpeed=True)["data"])

    def touch(self, kind, x, y):
        """kind: touchStart, touchMove or touchEnd; x, y in page pixels."""
        points = [] if kind == "touchEnd" else [{"x": x, "y": y, "id": 1}]
        self.call("Input.dispatchTouchEvent", type=kind, touchPoints=points)

    def console_lines(self, since=0):
        """What the page printed, from event `since` on."""
        lines = []
        for e in self.events[since:]:
            if e.get("method") == "Runtime.consoleAPICalled":
                lines.append(" ".join(str(a.get("value", a.get("description", ""))) for a in e["params"]["args"]))
        return lines

    def warnings(self, since=0):
        """The warnings and errors the page gave from event `since` on, as lines: its console's,
        the browser's own about it (deprecations, refused requests...) and uncaught exceptions."""
        lines = []
        for e in self.events[since:]:
            method, params = e.get("method"), e.get("params", {})
            if method == "Runtime.consoleAPICalled" and params["type"] in ("warning", "error", "assert"):
                text = " ".join(str(a.get("value", a.get("description", ""))) for a in params["args"])
                lines.append(f"console.{params['type']}: {text}")
            elif method == "Log.entryAdded" and params["entry"]["level"] in ("warning", "error"):
                entry = params["entry"]
                lines.append(f"{entry['source']} {entry['level']}: {entry['text']} {entry.get('url', '')}".rstrip())
            elif method == "Runtime.exceptionThrown":
                details = params["exceptionDetails"]
                lines.append(f"exception: {details.get('exception', {}).get('description', details.get('text'))}")
        return lines

    def network(self, since=0):
        """The requests made from event `since` on, by URL: the response's status, headers,
        whether the page's worker answered and from where ("cache-storage", "network"), and the
        bytes that came over the wire (headers and the body as sent, compressed or not) once the
        request finished."""
        requests, urls = {}, {}
        for e in self.events[since:]:
            method, params = e.get("method"), e.get("params", {})
            if method == "Network.responseReceived":
                response = params["response"]
                urls[params["requestId"]] = response["url"]
                requests[response["url"]] = {"status": response["status"],
                                             "headers": {k.lower(): v for k, v in response["headers"].items()},
                                             "from_worker": response.get("fromServiceWorker", False),
                                             "worker_source": response.get("serviceWorkerResponseSource"),
                                             "bytes": None}
            elif method == "Network.loadingFinished" and params["requestId"] in urls:
                requests[urls[params["requestId"]]]["bytes"] = params["encodedDataLength"]
        return requests

    def close(self):
        """Ends Chromium and every process it started, and removes the profile. Safe to call twice."""
        for sig, wait in ((signal.SIGTERM, 10), (signal.SIGKILL, 5)):
            try:
                os.killpg(self.process.pid, sig)
            except ProcessLookupError:
                break
            try:
                self.process.wait(timeout=wait)
            except subprocess.TimeoutExpired:
                continue
            # The main process is gone; helpers that outlived it go too.
            try:
                os.killpg(self.process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            break
        if not self.keep_profile:
            shutil.rmtree(self.profile, ignore_errors=True)
