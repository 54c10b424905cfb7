#!/usr/bin/python3
"""The browser playground, played for real: serves build/web on 127.0.0.1, opens its pages in
headless Chromium with settings in the address, lets each page render its preview offline
(OfflineAudioContext, through the audio worklet) and compares the samples the page hands back
with the native `modhost render` of the same settings: within 1e-6, and bit for bit for the
deliverables that read no tables. It also checks each page as a person sees it (no console
error, a control for every input of the module's pin table, a level for every output), that
changing a list control or picking an audio file changes the samples, that a setting outside a
pin's range is held to it and shown (a delay time to what the module reaches in its Time Mode, as
the knob follows the Time Mode), that an undecodable file is refused and leaves the source
that was playing, that the overview of a steady tone is a flat band, and that live play runs and
allocates nothing in the worklet's process().
Screenshots of the index and of a module page go to build/web/screenshots/.

Usage: test_playground.py --site build/web --modhost build/bin/modhost [--only TEXT]
Exit status 0 only when every case passed."""

import argparse
import base64
import json
import os
import struct
import subprocess
import sys
import tempfile
import threading
import time
import traceback
import urllib.parse

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(ROOT, "tools", "web"))
from chromium import Chromium  # noqa: E402
import serve  # noqa: E402

TOLERANCE = 1e-6
# The deliverables whose output involves no table (wavetables, pitch tables): bit for bit.
NO_TABLES = {"vol_add", "big_delay", "line_drop"}


def write_float_wav(path, samples, rate):
    """A mono 32-bit float WAV file (format 3), as libsndfile and the browser both read it."""
    data = np.asarray(samples, dtype="<f4").tobytes()
    header = b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE"
    header += b"fmt " + struct.pack("<IHHIIHH", 16, 3, 1, rate, rate * 4, 4, 32)
    header += b"data" + struct.pack("<I", len(data))
    with open(path, "wb") as f:
        f.write(header + data)


class Site:
    """build/web on an ephemeral port, and the test's own media under /test-media/."""

    def __init__(self, directory, media):
        site = self

        class Handler(serve.Handler):
            def translate_path(self, path):
                if path.startswith("/test-media/"):
                    return os.path.join(site.media, os.path.basename(urllib.parse.urlparse(path).path))
                return super().translate_path(path)

            def log_message(self, *args):
                pass

        self.media = media
        self.server = serve.make_server(directory, 0, handler=Handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.base = f"http://127.0.0.1:{self.server.server_address[1]}/"

    def url(self, page, query):
        return self.base + page + ("?" + urllib.parse.urlencode(query, doseq=True) if query else "")


class Modhost:
    """The native reference: renders a patch description, and each deliverable's pin table."""

    def __init__(self, path, work):
        self.path = path
        self.work = work
        self.infos = {}
        self.count = 0

    def info(self, deliverable):
        if deliverable not in self.infos:
            out = subprocess.run([self.path, "info", deliverable, "--json"], check=True, capture_output=True, text=True)
            self.infos[deliverable] = json.loads(out.stdout)
        return self.infos[deliverable]

    def render(self, patch, cwd=None):
        """Interleaved float32 samples of the patch (a description object or a file)."""
        self.count += 1
        out = os.path.join(self.work, f"native{self.count}.f32")
        if isinstance(patch, dict):
            path = os.path.join(self.work, f"native{self.count}.json")
            with open(path, "w") as f:
                json.dump(patch, f)
        else:
            path = patch
        r = subprocess.run([self.path, "render", path, "--out", out], cwd=cwd, capture_output=True, text=True)
        if r.returncode != 0:
            raise RuntimeError(f"modhost render {path}: {r.stderr.strip()}")
        return np.fromfile(out, dtype="<f4")


def pins_of(info, datatype, direction):
    return [p for p in info["pins"] if p["datatype"] == datatype and p["direction"] == direction]


def split_setting(text):
    eq = text.rfind("=")
    return text[:eq], text[eq + 1:]


class Checks:
    def __init__(self, args):
        self.args = args
        self.passed = 0
        self.failed = 0
        self.media = tempfile.mkdtemp(prefix="zr-web-media-")
        self.modhost = Modhost(args.modhost, self.media)
        self.site = Site(args.site, self.media)
        rate = 48000
        t = np.arange(int(1.5 * rate)) / rate
        # A file longer than the 1 s preview: once through, as modhost's wav: plays it.
        self.clip = os.path.join(self.media, "clip.wav")
        write_float_wav(self.clip, 0.4 * np.sin(2 * np.pi * 300 * t) * np.exp(-2 * t) + 0.05 * np.sin(2 * np.pi * 1234 * t), rate)
        self.garbage = os.path.join(self.media, "garbage.wav")
        with open(self.garbage, "wb") as f:
            f.write(b"RIFF\x10\x00\x00\x00WAVEnot really audio" + bytes(range(256)) * 8)
        self.deliverables = sorted(os.path.splitext(n)[0] for n in os.listdir(os.path.join(os.path.dirname(args.modhost), "..", "lib"))
                                   if n.endswith(".so"))
        self.browser = Chromium()

    # --- the native reference of a page's settings ---------------------------------------

    def module_patch(self, deliverable, settings, rate=48000, block=64, seconds="1", listener=None):
        """The patch a module page plays, built here from the page's documented rules: a link
        input gets osc_link wired (or the host's provider: "provider"; nothing: "none"), and a
        deliverable with a link output and no audio plays through `listener`."""
        info = self.modhost.info(deliverable)
        modules = {deliverable: {"library": deliverable, "pins": {}}}
        wires = []
        provider = next(d for d in self.deliverables if pins_of(self.modhost.info(d), "link", "out"))
        for text in settings:
            name, value = split_setting(text)
            if ":" in name and name.split(":")[0] in (listener,):
                module, pin = name.split(":", 1)
                modules.setdefault(module, {"library": module, "pins": {}})["pins"][pin] = value
                continue
            if value.startswith("wav:"):
                value = "wav:" + os.path.join(self.media, os.path.basename(value[4:]))
            modules[deliverable]["pins"][name] = value
        for p in pins_of(info, "link", "in"):
            choice = modules[deliverable]["pins"].pop(p["name"], "osc_link")
            if choice == "osc_link":
                out = pins_of(self.modhost.info(provider), "link", "out")[0]["name"]
                modules[provider] = {"library": provider, "pins": {}}
                wires.append({"from": f"{provider}:{out}", "to": f"{deliverable}:{p['name']}"})
            elif choice == "none":
                modules[deliverable]["pins"][p["name"]] = "none"
        if listener:
            modules.setdefault(listener, {"library": listener, "pins": {}})
            link_in = pins_of(self.modhost.info(listener), "link", "in")[0]["name"]
            link_out = pins_of(info, "link", "out")[0]["name"]
            wires.append({"from": f"{deliverable}:{link_out}", "to": f"{listener}:{link_in}"})
            # The listener after the link, as the page adds it.
            modules[listener] = modules.pop(listener)
        return {"rate": rate, "block": block, "seconds": seconds, "modules": modules, "wires": wires}

    # --- the page ---------------------------------------------------------------------------

    def open(self, page, query):
        target, session = self.browser.open(self.site.url(page, query))
        self.browser.wait_for(session, "window.playground && window.playground.state !== 'loading'", 60)
        return target, session

    def samples(self, session):
        """The page's last render, once settled: (samples, the render's facts)."""
        r = self.browser.evaluate(session, """window.playground.settled().then((r) => ({
            frames: r.frames, outputs: r.outputs, changes: r.changes, stats: r.stats, data: r.base64()}))""")
        return np.frombuffer(base64.b64decode(r.pop("data")), dtype="<f4"), r

    def page_checks(self, session, deliverable=None, outputs=None):
        """What any page must show: no console error, a row of the right kind for every input of
        each module (from modhost's own pin table) and a level for every output it plays (every
        audio output, unless `outputs` names them)."""
        problems = []
        errors = self.browser.console_errors(session)
        if errors:
            problems.append("console errors: " + " | ".join(errors)[:1500])
        shown = self.browser.evaluate(session, """(() => {
            const rows = [...document.querySelectorAll('.pin')].map((r) => [r.dataset.module, Number(r.dataset.pin), r.dataset.kind,
                !!r.querySelector('select.source'), !!r.querySelector('input.value')]);
            return {rows, outputs: [...document.querySelectorAll('[data-output]')].map((o) => o.dataset.output),
                    info: window.playground.info};
        })()""")
        rows = {(m, i): (kind, source, number) for m, i, kind, source, number in shown["rows"]}
        for module in shown["info"]["modules"]:
            table = self.modhost.info(module["library"])
            wired = {p["index"] for p in module["pins"] if p.get("wiredFrom")}
            for p in table["pins"]:
                key = (module["name"], p["index"])
                if p["direction"] == "out":
                    end = f"{module['name']}:{p['name']}"
                    if p["datatype"] == "audio" and (outputs is None or end in outputs) and end not in shown["outputs"]:
                        problems.append(f"no level for the output {module['name']}:{p['name']}")
                    continue
                if key not in rows:
                    problems.append(f"no control for {module['name']} pin #{p['index']} '{p['name']}'")
                    continue
                kind, source, number = rows[key]
                if p["datatype"] == "link" and module["library"] == deliverable:
                    want = "link"  # a module page chooses what feeds its links
                elif p["index"] in wired:
                    want = "wired"
                elif p["datatype"] == "list":
                    texts = sorted(e["text"].strip().upper() for e in p["list"])
                    want = "switch" if texts == ["OFF", "ON"] else "menu"
                elif p["datatype"] == "link":
                    want = "link"
                else:
                    want = "knob"
                if kind != want:
                    problems.append(f"{module['name']} '{p['name']}' is shown as {kind}, not {want}")
                if want == "knob" and (not number or source != (p["direction"] == "in")):
                    problems.append(f"{module['name']} '{p['name']}': knob without its number field or source choice")
        if deliverable and deliverable not in [m["library"] for m in shown["info"]["modules"]]:
            problems.append(f"the page plays no {deliverable}")
        return problems

    def compare(self, got, want, exact, allow_silent=False):
        problems = []
        facts = {}
        if got.shape != want.shape:
            return [f"{got.size} samples from the page, {want.size} from modhost"], facts
        diff = np.abs(got.astype(np.float64) - want.astype(np.float64))
        facts["max_abs_diff"] = float(diff.max()) if diff.size else 0.0
        facts["bit_identical"] = bool(np.array_equal(got.view(np.uint32), want.view(np.uint32)))
        if not np.all(np.isfinite(got)) or facts["max_abs_diff"] > TOLERANCE:
            problems.append(f"samples differ from modhost: max |diff| {facts['max_abs_diff']:.3g} at {int(diff.argmax())}")
        elif exact and not facts["bit_identical"]:
            problems.append(f"samples are not modhost's bit for bit (max |diff| {facts['max_abs_diff']:.3g})")
        if not allow_silent and not np.any(want):
            problems.append("modhost's render is silent: the case checks nothing")
        return problems, facts

    def run(self, name, check):
        if self.args.only and self.args.only not in name:
            return
        t0 = time.time()
        try:
            problems, facts = check()
        except Exception as e:  # a case that cannot run fails; the others still run
            problems, facts = [f"{type(e).__name__}: {e}", traceback.format_exc(limit=3)], {}
        facts["s"] = round(time.time() - t0, 2)
        print(("PASS " if not problems else "FAIL ") + name + " " + json.dumps(facts), flush=True)
        for p in problems:
            print("    " + p)
        self.passed += not problems
        self.failed += bool(problems)

    # --- the cases -------------------------------------------------------------------------

    def module_case(self, deliverable, settings, rate=None, block=None, link=None, listener=None,
                    expect=None, notices=(), fields=None, allow_silent=False):
        """A module page with `settings` (pin=...), against modhost with `expect` (the same
        settings unless given: what the page must have made of them). `notices`: texts the page
        must show; `fields`: {pin index: the value its number field must show}."""
        query = {"pin": list(settings)}
        if link:
            query["pin"].append(f"ZR_Osc_Link={link}")
        if rate:
            query["rate"] = rate
        if block:
            query["block"] = block

        def check():
            target, session = self.open(deliverable + ".html", query)
            try:
                state = self.browser.evaluate(session, "[window.playground.state, window.playground.error || '']")
                if state[0] != "ready":
                    return [f"the page is {state[0]}: {state[1]}"], {}
                got, facts = self.samples(session)
                shown = self.browser.evaluate(session, "window.playground.notices")
                problems = self.page_checks(session, deliverable)
                for n in notices:
                    if not any(n in s for s in shown):
                        problems.append(f"no notice '{n}' on the page (it shows {shown})")
                if not notices and shown:
                    problems.append(f"unexpected notices: {shown}")
                for index, value in (fields or {}).items():
                    field = self.browser.evaluate(session, f"document.querySelector('.pin[data-module=\"{deliverable}\"][data-pin=\"{index}\"] input.value').value")
                    if field != value:
                        problems.append(f"pin #{index} shows {field}, not {value}")
                ref = list(expect if expect is not None else settings)
                if link:
                    ref.append(f"ZR_Osc_Link={link}")
                want = self.modhost.render(self.module_patch(deliverable, ref, rate or 48000, block or 64, listener=listener))
                p, f = self.compare(got, want, deliverable in NO_TABLES, allow_silent)
                facts.update(f)
                facts.pop("changes", None)
                if facts.get("stats", {}).get("heapInProcess", 0) != 0:
                    p.append(f"the worklet's process() allocated: {facts['stats']}")
                facts.pop("stats", None)
                return problems + p, facts
            finally:
                self.browser.close(target)
        return check

    def change_case(self):
        """A control moved while the preview renders reaches the module at the next block, as
        modhost's timeline OLD@0,NEW@T does with that block's clock."""
        settings = ["Signal_In=sine:220:5", "Level: 10=100%=10"]

        def check():
            target, session = self.open("vol_add.html", {"pin": settings, "change": "Level: 10=100%=3@0.5"})
            try:
                got, facts = self.samples(session)
                changes = facts.pop("changes")
                if len(changes) != 1 or not changes[0]["ok"]:
                    return [f"the change was not made: {changes}"], facts
                clock = changes[0]["clock"]
                facts["clock"] = clock
                ref = ["Signal_In=sine:220:5", f"Level: 10=100%=10@0,3@{clock / 48000:.12f}"]
                problems, f = self.compare(got, self.modhost.render(self.module_patch("vol_add", ref)), True)
                facts.update(f)
                if not 0.49 * 48000 <= clock <= 0.51 * 48000 or clock % 64:
                    problems.append(f"the change took effect at {clock}, not at a block near 0.5 s")
                if facts.get("stats", {}).get("heapInProcess"):
                    problems.append(f"process() allocated around the change: {facts['stats']}")
                facts.pop("stats", None)
                return problems, facts
            finally:
                self.browser.close(target)
        return check

    def list_control_case(self):
        """Choosing another entry of a menu re-renders the preview with it."""
        def check():
            target, session = self.open("audio_osc_a.html", {"pin": ["Active=ON", "Pitch=4.5"]})
            try:
                first, _ = self.samples(session)
                self.browser.evaluate(session, """(() => {
                    const menu = document.querySelector('.pin[data-module="audio_osc_a"][data-pin="4"] select');
                    menu.value = 'Saw';
                    menu.dispatchEvent(new Event('change'));
                })()""")
                time.sleep(0.05)
                got, facts = self.samples(session)
                problems = []
                if np.array_equal(first, got):
                    problems.append("the samples did not change with Waveform A")
                want = self.modhost.render(self.module_patch("audio_osc_a", ["Active=ON", "Pitch=4.5", "Waveform A=Saw"]))
                p, f = self.compare(got, want, False)
                address = self.browser.evaluate(session, "new URLSearchParams(location.search).getAll('pin')")
                if "Waveform A=Saw" not in address:
                    problems.append(f"the address does not hold the change: {address}")
                facts = {**f}
                return problems + p, facts
            finally:
                self.browser.close(target)
        return check

    def link_menu_case(self):
        """A module page's link menu rewires its patch: from the osc_link module to nothing (the
        oscillator falls silent) and to the host's table provider."""
        settings = ["Active=ON", "Waveform 1=Saw"]

        def check():
            target, session = self.open("multi_osc4.html", {"pin": settings})
            try:
                problems, facts = [], {}
                for choice, silent in (("none", True), ("provider", False)):
                    renders = self.browser.evaluate(session, "window.playground.renders")
                    self.browser.evaluate(session, f"""(() => {{
                        const m = document.querySelector('.pin[data-module="multi_osc4"] select.link');
                        m.value = '{choice}';
                        m.dispatchEvent(new Event('change'));
                    }})()""")
                    self.browser.wait_for(session, f"window.playground.renders > {renders}", 20)
                    got, _ = self.samples(session)
                    want = self.modhost.render(self.module_patch("multi_osc4", settings + [f"ZR_Osc_Link={choice}"]))
                    p, f = self.compare(got, want, False, allow_silent=silent)
                    if silent and np.any(got):
                        p.append("unwired, the oscillator still sounds")
                    problems += [f"{choice}: {x}" for x in p]
                    facts[choice] = f["max_abs_diff"] if "max_abs_diff" in f else None
                return problems + self.page_checks(session, "multi_osc4"), facts
            finally:
                self.browser.close(target)
        return check

    def overview_case(self):
        """The overview of a steady tone is a flat band, whatever its period against the pixel
        columns (440 Hz in a second of 640 columns spans 1.5 of them), and a level that drops
        ends the band at its own column: each column's lowest and highest lit pixel, as the
        canvas holds them."""
        edges_js = """(() => {
            const c = document.getElementById('wave');
            const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
            const tops = [], bottoms = [];
            for (let x = 0; x < c.width; ++x) {
              let top = -1, bottom = -1;
              for (let y = 0; y < c.height; ++y)
                if (d[(y * c.width + x) * 4 + 1] > 0x80) { if (top < 0) top = y; bottom = y; }
              tops.push(top); bottoms.push(bottom);
            }
            return {width: c.width, tops, bottoms};
        })()"""

        def check():
            problems, facts = [], {}
            for hz in (110, 220, 440, 3000):
                target, session = self.open("vol_add.html", {"pin": [f"Signal_In=sine:{hz}:5"]})
                try:
                    self.samples(session)
                    e = self.browser.evaluate(session, edges_js)
                finally:
                    self.browser.close(target)
                spread = [max(v) - min(v) for v in (e["tops"], e["bottoms"])]
                facts[f"{hz} Hz"] = spread
                if min(e["tops"]) < 0 or max(spread) > 1:
                    problems.append(f"{hz} Hz: the band's edges move by {spread} pixels across the overview")
            # A tone whose level falls to 0 at 0.5 s: the band ends in the middle column.
            target, session = self.open("vol_add.html", {"pin": ["Signal_In=sine:440:5", "Level: 10=100%=10@0,0@0.5"]})
            try:
                self.samples(session)
                e = self.browser.evaluate(session, edges_js)
            finally:
                self.browser.close(target)
            middle = e["width"] // 2
            ends = next((x for x in range(e["width"]) if e["bottoms"][x] - e["tops"][x] <= 1), None)
            facts["band ends at column"] = ends
            if ends is None or abs(ends - middle) > 1:
                problems.append(f"the band of a tone silenced at half the render ends at column {ends}, not {middle}")
            return problems, facts
        return check

    def file_case(self):
        """An undecodable file picked for an input is refused with a message and leaves the
        tone that was playing; a good file then plays, as modhost's wav: plays it."""
        tone = ["Signal_In=sine:220:5"]

        def check():
            target, session = self.open("vol_add.html", {"pin": tone})
            try:
                before, _ = self.samples(session)
                renders = self.browser.evaluate(session, "window.playground.renders")
                row = '.pin[data-module="vol_add"][data-pin="0"]'
                self.browser.evaluate(session, f"""(() => {{
                    const s = document.querySelector('{row} select.source');
                    s.value = 'file';
                    s.dispatchEvent(new Event('change'));
                }})()""")
                self.browser.set_files(session, f"{row} input.file", [self.garbage])
                self.browser.wait_for(session, f"document.querySelector('{row} .notice')?.textContent.includes('cannot use')", 20)
                shown = self.browser.evaluate(session, f"[document.querySelector('{row} .notice').textContent, document.querySelector('{row} select.source').value]")
                problems = []
                if shown[1] != "tone":
                    problems.append(f"after the bad file the source shows '{shown[1]}', not the tone that plays")
                time.sleep(0.3)
                after, _ = self.samples(session)
                if self.browser.evaluate(session, "window.playground.renders") != renders or not np.array_equal(before, after):
                    problems.append("the bad file changed what plays")
                # A good file.
                self.browser.evaluate(session, f"""(() => {{
                    const s = document.querySelector('{row} select.source');
                    s.value = 'file';
                    s.dispatchEvent(new Event('change'));
                }})()""")
                self.browser.set_files(session, f"{row} input.file", [self.clip])
                self.browser.wait_for(session, f"window.playground.renders > {renders}", 20)
                got, facts = self.samples(session)
                want = self.modhost.render(self.module_patch("vol_add", ["Signal_In=wav:clip.wav"]))
                p, f = self.compare(got, want, True)
                facts = {"bad_file_notice": shown[0], **f}
                return problems + p + self.page_checks(session), facts
            finally:
                self.browser.close(target)
        return check

    def reach_case(self):
        """big_delay's Delay_Time knob spans what the module reaches in the Time Mode chosen, at
        the page's rate, and follows the Time Mode's menu: 300 in Time(ms) is taken; turned to
        Time(s), the knob is held to the memory's end (174.76263 s at 48 kHz) and the row says
        so; a number typed beyond it is held too; the preview plays what the knob holds."""
        settings = ["Active=ON", "Audio_In=noise:5", "Mode=Static Time", "Time Mode=Time(ms)", "Delay_Time=300"]
        row = '.pin[data-module="big_delay"][data-pin="1"]'
        menu = '.pin[data-module="big_delay"][data-pin="8"] select'

        def knob():
            return self.browser.evaluate(session, f"""(() => {{
                const r = document.querySelector('{row}');
                return [r.querySelector('input.value').value, r.querySelector('input.slider').max,
                        r.querySelector('.notice')?.textContent || ''];
            }})()""")

        def set_control(selector, value):
            """As a person sets it: the value, then the control's change event."""
            self.browser.evaluate(session, f"""(() => {{
                const c = document.querySelector('{selector}');
                c.value = '{value}';
                c.dispatchEvent(new Event('change'));
            }})()""")

        def choose(text):
            set_control(menu, text)

        def type_in(value):
            set_control(row + " input.value", value)

        def check():
            nonlocal session
            target, session = self.open("big_delay.html", {"pin": settings})
            try:
                problems = []
                got, _ = self.samples(session)
                p, facts = self.compare(got, self.modhost.render(self.module_patch("big_delay", settings)), True)
                problems += p
                shown = knob()
                if shown[:2] != ["300", "174762.64"] or shown[2]:
                    problems.append(f"in Time(ms) the knob shows {shown}, not 300 on a slider to 174762.64 without a note")
                choose("Time(s)")
                shown = knob()
                note = "300 is beyond what the delay reaches, 0 to 174.76263 (Time(s) at 48000 Hz): held at 174.76263"
                if shown != ["174.76263", "174.76263", note]:
                    problems.append(f"turned to Time(s) the knob shows {shown}, not 174.76263 with '{note}'")
                choose("Samples")
                type_in("9000000")
                shown = knob()
                if shown != ["8388607", "8388607", "9000000 is beyond what the delay reaches, 0 to 8388607 (Samples at 48000 Hz): held at 8388607"]:
                    problems.append(f"9000000 typed in Samples shows {shown}")
                type_in("4800")
                time.sleep(0.3)
                got, _ = self.samples(session)
                want = self.modhost.render(self.module_patch(
                    "big_delay", ["Active=ON", "Audio_In=noise:5", "Mode=Static Time", "Time Mode=Samples", "Delay_Time=4800"]))
                p, f = self.compare(got, want, True)
                problems += p
                if knob()[2]:
                    problems.append(f"a value within the reach still shows the note '{knob()[2]}'")
                facts.update(f)
                return problems + self.page_checks(session, "big_delay"), facts
            finally:
                self.browser.close(target)
        session = None
        return check

    def example_case(self, example):
        """An example patch on the patch page sounds as `make demo` renders it (full length)."""
        def check():
            target, session = self.open("patch.html", {"patch": "examples/" + example})
            try:
                state = self.browser.evaluate(session, "[window.playground.state, window.playground.error || '']")
                if state[0] != "ready":
                    return [f"the page is {state[0]}: {state[1]}"], {}
                got, facts = self.samples(session)
                want = self.modhost.render(os.path.join(ROOT, "examples", example), cwd=os.path.join(ROOT, "examples"))
                patch = json.load(open(os.path.join(ROOT, "examples", example)))
                libraries = {m["library"] for m in patch["modules"].values()}
                problems, f = self.compare(got, want, libraries <= NO_TABLES)
                facts.update(f)
                facts.pop("changes", None)
                facts.pop("stats", None)
                return problems + self.page_checks(session, outputs=patch.get("outputs")), facts
            finally:
                self.browser.close(target)
        return check

    def two_deliverables_case(self):
        """multi_osc4 and multi_osc_out8 in one patch, both with drift and the noise wave: each
        deliverable keeps its library-wide state (drift, noise) to itself, as its own shared
        library does natively. (Two instances of one library share it, and sound different.)"""
        osc = {"Active": "ON", "Analogue Drift Depth": "10", "Analogue Drift Rate(s)": "1/10", "Waveform 1": "Noise"}
        patch = {"rate": 48000, "block": 64, "seconds": "1",
                 "modules": {"link": {"library": "osc_link"},
                             "a": {"library": "multi_osc4", "pins": {**osc, "# Active Waves": "2", "Waveform 2": "Saw", "Level 2": "5"}},
                             "b": {"library": "multi_osc_out8", "pins": {**osc, "# Active Waves": "8", "Waveform 8": "Saw"}}},
                 "wires": [{"from": "link:ZR_Osc_Link", "to": "a:ZR_Osc_Link"}, {"from": "link:ZR_Osc_Link", "to": "b:ZR_Osc_Link"}],
                 "outputs": ["a:Wave.Out", "b:Wave Out 1", "b:Wave Out 8"]}
        with open(os.path.join(self.media, "two_oscillators.json"), "w") as f:
            json.dump(patch, f)

        def check():
            target, session = self.open("patch.html", {"patch": "test-media/two_oscillators.json"})
            try:
                got, facts = self.samples(session)
                problems, f = self.compare(got, self.modhost.render(patch), False)
                facts = f
                return problems + self.page_checks(session, outputs=patch["outputs"]), facts
            finally:
                self.browser.close(target)
        return check

    def live_case(self):
        """Play: a live AudioContext runs the worklet, a knob reaches it, and its process()
        allocates nothing."""
        def check():
            target, session = self.open("vol_add.html", {"pin": ["Signal_In=sine:220:5"]})
            try:
                self.samples(session)
                self.browser.evaluate(session, "document.getElementById('play').click()")
                self.browser.wait_for(session, "window.playground.instance.live && !document.getElementById('stop').disabled", 20)
                time.sleep(0.3)
                answer = self.browser.evaluate(session, "window.playground.instance.live.setPin(0, 1, '4')")
                # Played for a while: a count of quanta, not a time, which a busy machine stretches.
                try:
                    self.browser.wait_for(session, "window.playground.instance.live.node.stats()"
                                                   ".then((s) => s.quanta >= 50 && s.peak > 0)", 20)
                except TimeoutError:
                    pass  # the check below says what it played
                stats = self.browser.evaluate(session, "window.playground.instance.live.node.stats()")
                state = self.browser.evaluate(session, "window.playground.instance.live.ctx.state")
                problems = []
                if state != "running":
                    problems.append(f"the AudioContext is {state}")
                if stats["quanta"] < 50 or not stats["peak"] > 0:
                    problems.append(f"the worklet did not play: {stats}")
                if not answer["ok"]:
                    problems.append(f"the live change failed: {answer}")
                if stats["heapInProcess"] != 0:
                    problems.append(f"process() allocated or freed {stats['heapInProcess']} times")
                self.browser.evaluate(session, "document.getElementById('stop').click()")
                return problems + self.page_checks(session), {"quanta": stats["quanta"], "change_clock": answer.get("clock")}
            finally:
                self.browser.close(target)
        return check

    def index_case(self, shots):
        """The index lists every deliverable and example, with working links; a screenshot of
        it and of a module page."""
        def check():
            target, session = self.open("index.html", {})
            try:
                shown = self.browser.evaluate(session, """({
                    modules: [...document.querySelectorAll('[data-deliverable] a')].map((a) => a.getAttribute('href')),
                    examples: [...document.querySelectorAll('[data-example]')].map((e) => e.dataset.example)})""")
                problems = []
                want = [d + ".html" for d in self.deliverables]
                if sorted(shown["modules"]) != want:
                    problems.append(f"the index links {shown['modules']}, not {want}")
                examples = sorted(n for n in os.listdir(os.path.join(ROOT, "examples")) if n.endswith(".json"))
                if sorted(shown["examples"]) != examples:
                    problems.append(f"the index lists the examples {shown['examples']}, not {examples}")
                errors = self.browser.console_errors(session)
                if errors:
                    problems.append("console errors: " + " | ".join(errors))
                os.makedirs(shots, exist_ok=True)
                self.browser.screenshot(session, os.path.join(shots, "index.png"))
            finally:
                self.browser.close(target)
            target, session = self.open("multi_osc4.html", {"pin": ["Active=ON", "# Active Waves=3", "Waveform 2=Saw", "Level 2=6", "Tuning 2=1.5"]})
            try:
                self.samples(session)
                self.browser.screenshot(session, os.path.join(shots, "multi_osc4.png"))
            finally:
                self.browser.close(target)
            return problems, {"screenshots": shots}
        return check


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--site", required=True, help="the built playground (build/web)")
    ap.add_argument("--modhost", required=True, help="the native modhost of the same tree")
    ap.add_argument("--only", default="", help="run only the cases whose name holds this")
    args = ap.parse_args()
    args.site = os.path.abspath(args.site)
    args.modhost = os.path.abspath(args.modhost)
    c = Checks(args)
    t0 = time.time()
    try:
        m = c.module_case
        c.run("vol_add, a tone into Signal_In", m("vol_add", ["Signal_In=sine:220:5", "Level: 10=100%=7", "Volume Mode=Analogue"]))
        c.run("audio_osc_a", m("audio_osc_a", ["Active=ON", "Waveform A=Saw", "Waveform B=Square", "Wave Mode=Dual Mix", "Pitch=4.5"]))
        c.run("audio_osc_a at 44.1 kHz, block 100", m("audio_osc_a", ["Active=ON", "Waveform A=Triangle", "Pitch=sine:3:2:5"], rate=44100, block=100))
        c.run("multi_osc4 wired to osc_link", m("multi_osc4", ["Active=ON", "# Active Waves=3", "Waveform 2=Saw", "Level 2=5",
                                                          "Analogue Drift Depth=10", "Waveform 3=Pulse:Saw", "Level 3=4"]))
        c.run("multi_osc_out8 on the host's table provider", m("multi_osc_out8", ["Active=ON", "# Active Waves=8", "Waveform 1=Noise",
                                                                          "Analogue Drift Depth=10", "Waveform 8=Saw"], link="provider"))
        c.run("multi_osc4 unwired is silent", m("multi_osc4", ["Active=ON"], link="none", allow_silent=True))
        c.run("osc_link through multi_osc4", m("osc_link", ["multi_osc4:Active=ON", "multi_osc4:Waveform 1=Saw"], listener="multi_osc4"))
        c.run("spectral_osc8", m("spectral_osc8", ["Active=ON", "Level 1=5", "Level 3=sine:2:3:3", "Pitch=4", "Sound Quality=High"]))
        c.run("big_delay, noise streaming into Audio_In", m("big_delay", ["Active=ON", "Audio_In=noise:5", "Delay_Time=0.01",
                                                                     "Fbk +/-10=6", "Damping 0-10=3"]))
        c.run("big_delay, an audio file into Audio_In", m("big_delay", ["Active=ON", "Audio_In=wav:test-media/clip.wav",
                                                                   "Delay_Time=0.05", "Fbk +/-10=5"]))
        c.run("line_drop", m("line_drop", ["In=sine:440:5", "Active Time(s)=0.3", "Drop Out Time(s)=0.2", "Fade Time(s)=0.05"]))
        c.run("settings outside a pin's range are held to it and shown",
              m("line_drop", ["In=sine:440:5", "Active Time(s)=0.3", "Drop Out Level (10=100%)=9", "Fade Time(s)=-4"],
                expect=["In=sine:440:5", "Active Time(s)=0.3", "Drop Out Level (10=100%)=5", "Fade Time(s)=0"],
                notices=["Drop Out Level (10=100%): 9 is outside 0..5: held at 5", "Fade Time(s): -4 is outside 0..10: held at 0"],
                fields={4: "5", 5: "0"}))
        # A delay time is held to what the module reaches in the unit its Time Mode chooses, at the
        # page's rate, whatever the order of the settings: not to the pin's 0..174.
        c.run("big_delay's Delay_Time beyond its memory is held to it and shown",
              m("big_delay", ["Active=ON", "Audio_In=noise:5", "Delay_Time=175000", "Time Mode=Time(ms)"],
                expect=["Active=ON", "Audio_In=noise:5", "Delay_Time=174762.64", "Time Mode=Time(ms)"],
                notices=["Delay_Time: 175000 is beyond what the delay reaches, 0 to 174762.64 (Time(ms) at 48000 Hz): "
                         "held at 174762.64"], fields={1: "174762.64"}, allow_silent=True))
        c.run("big_delay's Delay_Time within its memory at 44.1 kHz is taken beyond the pin's 174",
              m("big_delay", ["Active=ON", "Audio_In=noise:5", "Delay_Time=190"], rate=44100, fields={1: "190"},
                allow_silent=True))
        c.run("big_delay's Delay_Time knob follows the Time Mode", c.reach_case())
        c.run("bad settings are shown and left out",
              m("vol_add", ["Signal_In=sine:220:5", "Volume Mode=Loud", "Level: 10=100%=sine:x:2", "No Such Pin=3"],
                expect=["Signal_In=sine:220:5"],
                notices=["Volume Mode: 'Loud' is no entry", "Level: 10=100%: pin 'Level: 10=100%'", "vol_add has no input named 'No Such Pin'"]))
        c.run("a control moved while rendering", c.change_case())
        c.run("a menu changes the samples", c.list_control_case())
        c.run("the link menu rewires the page", c.link_menu_case())
        c.run("audio files: a bad one is refused, a good one plays", c.file_case())
        c.run("the overview of a steady tone is flat", c.overview_case())
        c.run("multi_osc4 and multi_osc_out8 in one patch", c.two_deliverables_case())
        for example in sorted(n for n in os.listdir(os.path.join(ROOT, "examples")) if n.endswith(".json")):
            c.run("example " + example, c.example_case(example))
        c.run("live play", c.live_case())
        c.run("index and screenshots", c.index_case(os.path.join(args.site, "screenshots")))
    finally:
        c.browser.quit()
        c.site.server.shutdown()
    print(f"{c.passed} passed, {c.failed} failed ({time.time() - t0:.1f} s)")
    return 0 if c.failed == 0 and c.passed > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
