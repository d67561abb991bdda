"""Headless Chromium driven through the DevTools protocol over a pipe (--remote-debugging-pipe),
for the web build's tests: pages, console lines, real input events and screenshots."""
import base64
import json
import os
import shutil
import subprocess
import tempfile
import threading
import time


class BrowserError(Exception):
    pass


class Chromium:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.profile = tempfile.mkdtemp(prefix="tg-chromium-")
        self._log = open(os.path.join(self.profile, "chromium.log"), "wb")
        to_browser_r, self._to_browser = os.pipe()
        self._from_browser, from_browser_w = os.pipe()

        def child_fds():  # the protocol's pipe is fds 3 (commands in) and 4 (replies out)
            read_end, write_end = os.dup(to_browser_r), os.dup(from_browser_w)
            os.dup2(read_end, 3)
            os.dup2(write_end, 4)

        args = [shutil.which("chromium") or "chromium", "--headless=new", "--no-sandbox",
                "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--remote-debugging-pipe",
                "--no-first-run", "--no-default-browser-check", "--disable-background-timer-throttling",
                "--disable-renderer-backgrounding", "--autoplay-policy=document-user-activation-required",
                f"--user-data-dir={self.profile}", f"--window-size={width},{height}", "about:blank"]
        self.process = subprocess.Popen(args, pass_fds=(3, 4), preexec_fn=child_fds,
                                        stdout=subprocess.DEVNULL, stderr=self._log)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self._next_id = 0
        self._replies = {}
        self._events = []
        self._lock = threading.Condition()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        self.console = []  # (seconds since the page was loaded, text)
        self.loaded_at = time.monotonic()
        self.session = None

    def _read(self):
        buffer = b""
        while True:
            chunk = os.read(self._from_browser, 1 << 16)
            if not chunk:
                with self._lock:
                    self._replies[None] = None
                    self._lock.notify_all()
                return
            buffer += chunk
            while b"\0" in buffer:
                raw, buffer = buffer.split(b"\0", 1)
                message = json.loads(raw)
                with self._lock:
                    if "id" in message:
                        self._replies[message["id"]] = message
                    else:
                        self._on_event(message)
                    self._lock.notify_all()

    def _on_event(self, message):
        if message.get("method") == "Runtime.consoleAPICalled":
            params = message["params"]
            text = " ".join(str(a.get("value", a.get("description", ""))) for a in params["args"])
            if params.get("type") == "error":
                text = "error: " + text
            self.console.append((time.monotonic() - self.loaded_at, text))
        elif message.get("method") == "Log.entryAdded":  # the browser's own: a file that failed to load
            entry = message["params"]["entry"]
            if entry.get("level") == "error":
                self.console.append((time.monotonic() - self.loaded_at,
                                     f"error: {entry.get('text', '')} {entry.get('url', '')}".strip()))
        elif message.get("method") == "Runtime.exceptionThrown":
            details = message["params"]["exceptionDetails"]
            text = details.get("exception", {}).get("description", details.get("text", ""))
            self.console.append((time.monotonic() - self.loaded_at, "exception: " + text))

    def send(self, method, timeout=120, **params):
        with self._lock:
            self._next_id += 1
            ident = self._next_id
        message = {"id": ident, "method": method, "params": params}
        if self.session and not method.startswith("Target."):
            message["sessionId"] = self.session
        os.write(self._to_browser, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + timeout
        with self._lock:
            while ident not in self._replies:
                if None in self._replies:
                    raise BrowserError("chromium went away")
                left = deadline - time.monotonic()
                if left <= 0:
                    raise BrowserError(f"no reply to {method} in {timeout} s")
                self._lock.wait(left)
            reply = self._replies.pop(ident)
        if "error" in reply:
            raise BrowserError(f"{method}: {reply['error']}")
        return reply.get("result", {})

    def open_page(self):
        targets = self.send("Target.getTargets")["targetInfos"]
        page = next(t for t in targets if t["type"] == "page")
        self.session = self.send("Target.attachToTarget", targetId=page["targetId"], flatten=True)["sessionId"]
        self.send("Runtime.enable")
        self.send("Page.enable")
        self.send("Log.enable")
        self.resize(self.width, self.height)

    def resize(self, width, height):
        """The page's viewport, as a window of that size would have it."""
        self.width, self.height = width, height
        self.send("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=1, mobile=False)

    def phone(self, width, height, scale):
        """A phone's screen: `width` x `height` CSS pixels at `scale` pixels each, touch only."""
        self.width, self.height = width, height
        self.send("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=scale, mobile=True)
        self.send("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)

    def set_hidden(self, hidden):
        """Hides the page as a phone's lock or another app does (the window is minimised)."""
        window = self.send("Browser.getWindowForTarget")["windowId"]
        self.send("Browser.setWindowBounds", windowId=window, bounds={"windowState": "minimized" if hidden else "normal"})

    def errors(self):
        return [line for _, line in self.console if line.startswith(("error:", "exception:"))]

    def before_each_load(self, script):
        self.send("Page.addScriptToEvaluateOnNewDocument", source=script)

    def load(self, url):
        self.console.clear()
        self.loaded_at = time.monotonic()
        self.send("Page.navigate", url=url)

    def reload(self):
        self.console.clear()
        self.loaded_at = time.monotonic()
        self.send("Page.reload", ignoreCache=True)

    def evaluate(self, expression):
        result = self.send("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in result:
            raise BrowserError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def wait_for(self, what, predicate, timeout):
        """Polls `predicate` until it returns something true; fails with the console after `timeout` s."""
        deadline = time.monotonic() + timeout
        while True:
            value = predicate()
            if value:
                return value
            if time.monotonic() > deadline:
                tail = "\n".join(f"  {t:7.2f}s {line}" for t, line in self.console[-25:])
                raise BrowserError(f"timed out after {timeout} s waiting for {what}; console:\n{tail}")
            time.sleep(0.1)

    def wait_for_line(self, text, timeout):
        def seen():
            return next((t for t, line in list(self.console) if text in line), None)
        return self.wait_for(f"the console line '{text}'", lambda: seen() is not None and (seen(),), timeout)[0]

    def screenshot(self, path):
        data = self.send("Page.captureScreenshot", format="png")["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def mouse(self, kind, x, y):
        self.send("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left", buttons=1 if kind != "mouseReleased" else 0,
                  clickCount=1)

    def click(self, x, y):
        self.mouse("mouseMoved", x, y)
        self.mouse("mousePressed", x, y)
        self.mouse("mouseReleased", x, y)

    def touch(self, kind, points):
        """kind: touchStart, touchMove, touchEnd; points: [(id, x, y)] still or newly down."""
        self.send("Input.dispatchTouchEvent", type=kind,
                  touchPoints=[{"id": i, "x": x, "y": y, "radiusX": 4, "radiusY": 4, "force": 1} for i, x, y in points])

    def key(self, key, code, key_code):
        for kind in ("rawKeyDown", "keyUp"):
            self.send("Input.dispatchKeyEvent", type=kind, key=key, code=code, windowsVirtualKeyCode=key_code,
                      nativeVirtualKeyCode=key_code)

    def close(self):
        try:
            self.send("Browser.close", timeout=10)
        except BrowserError:
            pass
        try:
            self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)
