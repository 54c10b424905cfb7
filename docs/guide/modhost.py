"""Running modhost: pin tables (`info --json`) and renders of patches to raw float files."""
import json
import os
import subprocess

import numpy as np

from guide.failure import GuideError


class Modhost:
    def __init__(self, build_dir, work_dir):
        self.exe = os.path.join(build_dir, "bin", "modhost")
        self.work_dir = work_dir
        if not os.access(self.exe, os.X_OK):
            raise GuideError(f"no modhost at {self.exe} (run make build)")
        os.makedirs(work_dir, exist_ok=True)

    def info(self, deliverable):
        """The deliverable's identity, about text and pins, as `modhost info --json` prints them."""
        r = subprocess.run([self.exe, "info", deliverable, "--json"], capture_output=True, text=True)
        if r.returncode != 0:
            raise GuideError(f"modhost info {deliverable} failed: {r.stderr.strip() or r.stdout.strip()}")
        return json.loads(r.stdout)

    def render(self, name, patch):
        """Renders a patch (a dict in the patch-file format, with "outputs") and returns its
        samples as an array (samples x outputs) and its event log (a list of dicts)."""
        patch_path = os.path.join(self.work_dir, name + ".json")
        out = os.path.join(self.work_dir, name + ".f32")
        events = os.path.join(self.work_dir, name + ".events.jsonl")
        with open(patch_path, "w") as f:
            json.dump(patch, f, indent=1)
        for stale in (out, events):
            if os.path.exists(stale):
                os.remove(stale)
        r = subprocess.run([self.exe, "render", patch_path, "--out", out, "--events", events],
                           capture_output=True, text=True)
        if r.returncode != 0 or not os.path.exists(out):
            raise GuideError(f"render {name} failed: {r.stderr.strip() or r.stdout.strip()} (patch {patch_path})")
        channels = len(patch["outputs"])
        samples = np.fromfile(out, dtype="<f4")
        if samples.size == 0 or samples.size % channels:
            raise GuideError(f"render {name} gave {samples.size} samples for {channels} outputs ({out})")
        with open(events) as f:
            log = [json.loads(line) for line in f if line.strip()]
        return samples.reshape(-1, channels), log


def one_module(library, pins, output, seconds=None, samples=None, rate=48000, extra_modules=None, wires=None):
    """A patch of one module named "m" (plus any extra modules and wires), writing one output."""
    modules = {"m": {"library": library, "pins": {k: str(v) for k, v in pins.items()}}}
    modules.update(extra_modules or {})
    patch = {"rate": rate, "block": 64, "modules": modules, "wires": wires or [], "outputs": ["m:" + output]}
    if samples is not None:
        patch["samples"] = samples
    else:
        patch["seconds"] = seconds
    return patch


def linked(library, pins, outputs, seconds=None, samples=None, rate=48000):
    """A multi-oscillator "m" wired to a table link "tables", as a user of the host wires it."""
    patch = one_module(library, pins, outputs[0], seconds=seconds, samples=samples, rate=rate,
                       extra_modules={"tables": {"library": "osc_link"}},
                       wires=[{"from": "tables:ZR_Osc_Link", "to": "m:ZR_Osc_Link"}])
    patch["outputs"] = ["m:" + o for o in outputs]
    return patch
