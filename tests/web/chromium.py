"""Debian's Chromium, headless, driven over the DevTools protocol (python3-websocket): one
browser connection, a flat session per page, console messages and exceptions kept per page."""

import base64
import json
import os
import shutil
import subprocess
import tempfile
import time

import websocket  # python3-websocket


class Chromium:
    def __init__(self):
        self.profile = tempfile.mkdtemp(prefix="zr-chromium-")
        flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--mute-audio",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 # A live AudioContext starts without a click; headless, it would wait for ever.
                 "--autoplay-policy=no-user-gesture-required",
                 # A container's /dev/shm may be too small for Chromium's shared memory.
                 "--disable-dev-shm-usage",
                 "--remote-debugging-port=0", "--user-data-dir=" + self.profile]
        if os.geteuid() == 0:
            flags.append("--no-sandbox")  # Chromium refuses to run as root with its sandbox
        self.stderr = open(os.path.join(self.profile, "stderr.txt"), "w")
        self.proc = subprocess.Popen(["chromium", *flags, "about:blank"], stdout=subprocess.DEVNULL, stderr=self.stderr)
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.time() + 30
        while not (os.path.exists(port_file) and len(open(port_file).read().split()) >= 2):
            if time.time() > deadline or self.proc.poll() is not None:
                raise RuntimeError("chromium did not start: " + open(self.stderr.name).read()[-2000:])
            time.sleep(0.05)
        port, path = open(port_file).read().split()[:2]
        self.ws = websocket.create_connection(f"ws://127.0.0.1:{port}{path}", timeout=60, suppress_origin=True)
        self.next_id = 0
        self.events = []

    def call(self, method, params=None, session=None, timeout=60):
        self.next_id += 1
        msg = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            msg["sessionId"] = session
        self.ws.send(json.dumps(msg))
        deadline = time.time() + timeout
        while True:
            self.ws.settimeout(max(0.1, deadline - time.time()))
            reply = json.loads(self.ws.recv())
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise RuntimeError(f"{method}: {reply['error']}")
                return reply["result"]
            if "method" in reply:
                self.events.append(reply)
            if time.time() > deadline:
                raise TimeoutError(method)

    def open(self, url, width=1100, height=900):
        """A new tab at URL; returns (target, session)."""
        target = self.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = self.call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        for domain in ("Runtime", "Log", "Page", "DOM"):
            self.call(domain + ".enable", session=session)
        self.call("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": False}, session=session)
        self.call("Page.navigate", {"url": url}, session=session)
        return target, session

    def evaluate(self, session, expression, timeout=60):
        """The value of a JavaScript expression (promises awaited)."""
        r = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True, "awaitPromise": True},
                      session=session, timeout=timeout)
        if "exceptionDetails" in r:
            d = r["exceptionDetails"]
            raise RuntimeError((d.get("exception", {}).get("description") or d.get("text", "")).strip()[:2000])
        return r["result"].get("value")

    def wait_for(self, session, expression, timeout=60):
        deadline = time.time() + timeout
        while time.time() < deadline:
            try:
                if self.evaluate(session, expression):
                    return
            except RuntimeError:
                pass  # the page is still loading its scripts
            time.sleep(0.05)
        raise TimeoutError("waited in vain for " + expression)

    def set_files(self, session, selector, paths):
        """Picks files in a file input, as a user does (its change event fires)."""
        doc = self.call("DOM.getDocument", session=session)["root"]["nodeId"]
        node = self.call("DOM.querySelector", {"nodeId": doc, "selector": selector}, session=session)["nodeId"]
        if not node:
            raise RuntimeError("no element " + selector)
        self.call("DOM.setFileInputFiles", {"nodeId": node, "files": paths}, session=session)

    def console_errors(self, session):
        """Console errors, failed loads and uncaught exceptions of the page so far."""
        errors = []
        for e in self.events:
            if e.get("sessionId") != session:
                continue
            p = e.get("params", {})
            if e["method"] == "Runtime.exceptionThrown":
                d = p["exceptionDetails"]
                errors.append(d.get("exception", {}).get("description") or d["text"])
            elif e["method"] == "Runtime.consoleAPICalled" and p.get("type") in ("error", "assert"):
                errors.append(" ".join(str(a.get("value", a.get("description", ""))) for a in p.get("args", [])))
            elif e["method"] == "Log.entryAdded" and p["entry"]["level"] == "error":
                errors.append(p["entry"]["text"] + " " + p["entry"].get("url", ""))
        return errors

    def screenshot(self, session, path):
        data = self.call("Page.captureScreenshot", {"format": "png", "captureBeyondViewport": True}, session=session)["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def close(self, target):
        self.call("Target.closeTarget", {"targetId": target})

    def quit(self):
        try:
            self.call("Browser.close", timeout=10)
        except Exception:
            pass
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        self.stderr.close()
        shutil.rmtree(self.profile, ignore_errors=True)
