#!/usr/bin/env python3
"""`make bench`: every routine of every deliverable, the Linux build and the 32-bit DLL build
(under Wine) side by side, the version-3 face on Linux and the 64-bit .sem build (under 64-bit
Wine) beside them, the peers doing the same jobs, and the memory a long render holds; one
table on standard output (bench_table.py), every figure in BUILD/bench/figures.json.

Each routine is a scenario, bench/scenarios/<deliverable>/<name>.json: a patch of one module
set up to run that routine. The Linux side times it with Google Benchmark (zr_bench, the call
in a loop) and with `modhost bench` (its calls within a render); the DLL side with
`modhost.exe bench` under Wine, the same render. The DLL/Linux ratio compares the two renders,
which are the same measurement on both builds. Denormal ratios come from the same scenarios
with the inputs named in their "denormal" object set to denormal levels. The version-3 figures
are `modhost --sem bench` (the Linux libraries through their version-3 face) and `modhost.exe
bench` of the 64-bit build (its .sem files have only that face); each is compared with the
Linux figure of the same run: the face's with the version-2 render, the .sem's with the Linux
version-3 render (the same face, the same measurement). Every figure is the
median of --repeat runs, and every ratio the median of the runs' ratios: the two builds'
renders take turns deliverable by deliverable, and each denormal scenario follows its normal
one, since the machine is shared. Everything runs on one processor (taskset), so that no
measurement moves between processors half-way.
"""
import argparse
import copy
import glob
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "wine"))
import bench_table  # noqa: E402
from wine_compare import Wine  # noqa: E402

SCENARIOS = os.path.join("bench", "scenarios")


def scenarios():
    """Every scenario: (relative path, its "bench" object, the patch)."""
    out = []
    for path in sorted(glob.glob(os.path.join(ROOT, SCENARIOS, "*", "*.json"))):
        with open(path) as f:
            patch = json.load(f)
        out.append((os.path.relpath(path, ROOT), patch["bench"], patch))
    return out


def write_denormal_copies(found, folder):
    """The scenarios with a "denormal" object, their inputs set to it, under folder/;
    -> {scenario path: copy's path}, paths relative to the repository."""
    copies = {}
    for path, bench, patch in found:
        if not bench.get("denormal"):
            continue
        p = copy.deepcopy(patch)
        module = next(iter(p["modules"].values()))
        module.setdefault("pins", {}).update(bench["denormal"])
        target = os.path.join(folder, os.path.relpath(path, SCENARIOS))
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "w") as f:
            json.dump(p, f, indent=1)
        copies[path] = os.path.relpath(target, ROOT)
    return copies


PIN = []  # the taskset prefix every measured program runs under


def run_json(command, cwd=ROOT, env=None, timeout=1800):
    r = subprocess.run(PIN + command, cwd=cwd, env=env, capture_output=True, timeout=timeout)
    if r.returncode != 0:
        raise RuntimeError(f"{command[:3]} failed ({r.returncode}): "
                           + (r.stdout + r.stderr).decode(errors="replace")[-2000:])
    return r.stdout.decode(errors="replace")


def google_benchmark(program, repeat, min_time):
    """Median ns_per_sample (and ns_per_wave_sample) of every benchmark of a Google Benchmark
    program -> {name: {"ns_per_sample": ns, ...}}."""
    text = run_json([program, "--benchmark_format=json", f"--benchmark_repetitions={repeat}",
                     "--benchmark_report_aggregates_only=true", f"--benchmark_min_time={min_time}"])
    figures = {}
    for b in json.loads(text)["benchmarks"]:
        # One run is reported as it is; several by their aggregates, of which the median.
        if repeat > 1 and b.get("aggregate_name") != "median":
            continue
        name = b["run_name"].split("/iterations:")[0].split("/min_time:")[0]
        figures[name] = {k: b[k] * 1e9 for k in ("ns_per_sample", "ns_per_wave_sample") if k in b}
    return figures


def modhost_bench(command, targets, env=None):
    """`modhost bench --json` of targets -> {target: the function that rendered the most
    samples: {"ns_per_sample", "calls", "samples"}}."""
    out = {}
    lines = run_json(command + ["bench", "--json"] + targets, env=env).splitlines()
    for line in lines:
        line = line.strip()
        if not line:
            continue
        report = json.loads(line)
        module = report["modules"][0]
        routine = max(module["functions"], key=lambda f: f["samples"])
        out[report["target"].replace("\\", "/")] = {k: routine[k] for k in ("ns_per_sample", "calls", "samples")}
    return out


def median_runs(runs):
    """[{target: figures}] -> {target: median figures, and every run's}."""
    out = {}
    for target in runs[0]:
        values = [r[target] for r in runs if target in r]
        out[target] = {"ns_per_sample": statistics.median(v["ns_per_sample"] for v in values),
                       "calls": values[0]["calls"], "samples": values[0]["samples"],
                       "runs": [v["ns_per_sample"] for v in values]}
    return out


def median_ratios(runs_a, runs_b, pairs):
    """The median over the runs of b[target_b] / a[target_a], for each (key, target_a, runs_b's
    target): the ratio of two figures measured close together, run by run."""
    out = {}
    for key, ta, tb in pairs:
        ratios = [rb[tb]["ns_per_sample"] / ra[ta]["ns_per_sample"]
                  for ra, rb in zip(runs_a, runs_b)
                  if ta in ra and tb in rb and ra[ta]["ns_per_sample"] > 0]
        if ratios:
            out[key] = statistics.median(ratios)
    return out


def peak_resident_mb(command):
    """Runs command; -> its peak resident memory in MB, as GNU time reports it. (A child's own
    getrusage would not do: Linux carries the peak of the process that started it, this
    Python's some 10 MB, over into the program it runs, so a smaller program reads as that.)"""
    with tempfile.NamedTemporaryFile("r", suffix=".txt") as report:
        r = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report.name] + PIN + command, cwd=ROOT,
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        if r.returncode != 0:
            raise RuntimeError(f"{command} failed: {r.stderr.decode(errors='replace')}")
        return int(report.read().split()[-1]) / 1024.0  # kB


def memory_figures(modhost, scratch):
    """multi_osc_out8's eight outputs rendered for 1 s, 10 min and 1 h into a file that is a
    link to /dev/null (so the disk holds nothing), and a wav: input of 10 s and 10 min played
    into the same: the peak resident memory of each."""
    sink = os.path.join(scratch, "render.f32")
    if os.path.lexists(sink):
        os.remove(sink)
    os.symlink(os.devnull, sink)
    patch = os.path.join(SCENARIOS, "multi_osc_out8", "blockRate_8.json")
    figures = {}
    for seconds in ("1", "600", "3600"):
        t0 = time.time()
        mb = peak_resident_mb([modhost, "render", patch, "--seconds", seconds, "--out", sink])
        figures[seconds] = {"peak_resident_mb": mb, "wall_seconds": time.time() - t0}
    # A wav: input is streamed (and resampled: the files are at 44.1 kHz, the render at 48):
    # vol_add played through from a 10 s and from a 10 min file.
    figures["wav_input"] = {}
    for seconds in ("10", "600"):
        tone = os.path.join(scratch, f"tone_{seconds}.wav")
        subprocess.run(PIN + [modhost, "render", "vol_add", "--rate", "44100", "--pin", "Signal_In=sine:440:5",
                              "--seconds", seconds, "--out", tone], cwd=ROOT, check=True)
        t0 = time.time()
        mb = peak_resident_mb([modhost, "render", "vol_add", "--pin", "Signal_In=wav:" + tone, "--seconds", seconds,
                               "--out", sink])
        figures["wav_input"][seconds] = {"peak_resident_mb": mb, "wall_seconds": time.time() - t0}
        os.remove(tone)
    os.remove(sink)
    return figures


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--build", default="build")
    ap.add_argument("--win-build", default="build-win32")
    ap.add_argument("--win64-build", default="build-win64")
    ap.add_argument("--repeat", type=int, default=3)
    ap.add_argument("--min-time", default="0.05", help="Google Benchmark's minimum seconds per run")
    ap.add_argument("--no-wine", action="store_true", help="leave out the DLL column")
    ap.add_argument("--cpu", type=int, default=max(os.sched_getaffinity(0)),
                    help="the processor everything runs on (default: the last one allowed)")
    a = ap.parse_args()
    if shutil.which("taskset"):
        PIN.extend(["taskset", "-c", str(a.cpu)])
    build = os.path.abspath(a.build)
    modhost = os.path.join(build, "bin", "modhost")
    win_modhost = os.path.join(a.win_build, "bin", "modhost.exe")  # relative: Wine reads it as a Windows path
    win64_modhost = os.path.join(a.win64_build, "bin", "modhost.exe")
    out_dir = os.path.join(build, "bench")
    os.makedirs(out_dir, exist_ok=True)

    found = scenarios()
    denormal = write_denormal_copies(found, os.path.relpath(os.path.join(out_dir, "denormal"), ROOT))
    # Each denormal copy right after its scenario, so that the two run close together.
    targets = []
    for p, _, _ in found:
        targets.append(p)
        if p in denormal:
            targets.append(denormal[p])
    by_deliverable = {}
    for t in targets:
        by_deliverable.setdefault(os.path.basename(os.path.dirname(t)), []).append(t)

    print("Google Benchmark: zr_bench and zr_bench_peers ...", file=sys.stderr, flush=True)
    ours = google_benchmark(os.path.join(build, "bin", "zr_bench"), a.repeat, a.min_time)
    peers = google_benchmark(os.path.join(build, "bin", "zr_bench_peers"), a.repeat, a.min_time)

    linux_runs, dll_runs, sem_runs, sem64_runs = [], [], [], []
    wine_ok = not a.no_wine and os.path.isfile(os.path.join(ROOT, win_modhost)) and shutil.which("wine")
    wine64_ok = not a.no_wine and os.path.isfile(os.path.join(ROOT, win64_modhost)) and shutil.which("wine")
    with tempfile.TemporaryDirectory(prefix="zr-bench-") as scratch:
        wine = Wine(os.path.join(scratch, "win32")) if wine_ok else None
        wine64 = Wine(os.path.join(scratch, "win64"), "win64") if wine64_ok else None
        for w in (wine, wine64):
            if w:
                w.__enter__()
        try:
            for r in range(a.repeat):
                print(f"modhost bench, run {r + 1} of {a.repeat}: Linux through both faces" +
                      (" and Wine" if wine or wine64 else "") + " ...", file=sys.stderr, flush=True)
                linux, dll, sem, sem64 = {}, {}, {}, {}
                for group in by_deliverable.values():
                    linux.update(modhost_bench([modhost], group))
                    sem.update(modhost_bench([modhost, "--sem"], group))
                    if wine:
                        dll.update(modhost_bench(["wine", win_modhost], group, env=wine.env))
                    if wine64:
                        sem64.update(modhost_bench(["wine", win64_modhost], group, env=wine64.env))
                linux_runs.append(linux)
                sem_runs.append(sem)
                if wine:
                    dll_runs.append(dll)
                if wine64:
                    sem64_runs.append(sem64)
        finally:
            for w in (wine, wine64):
                if w:
                    w.__exit__()
        print("memory: multi_osc_out8 renders of 1 s, 10 min, 1 h; wav: inputs of 10 s, 10 min ...", file=sys.stderr,
              flush=True)
        memory = memory_figures(modhost, scratch)

    paths = [p for p, _, _ in found]
    figures = {
        "scenarios": [{"path": p, "bench": b} for p, b, _ in found],
        "denormal_copies": denormal,
        "google_benchmark": ours,
        "peers": peers,
        "modhost_linux": median_runs(linux_runs),
        "modhost_dll": median_runs(dll_runs) if dll_runs else {},
        # Run by run: the DLL's render over Linux's, and each build's denormal over normal.
        "dll_over_linux": median_ratios(linux_runs, dll_runs, [(p, p, p) for p in paths]) if dll_runs else {},
        "modhost_sem": median_runs(sem_runs),
        "modhost_sem64": median_runs(sem64_runs) if sem64_runs else {},
        # The version-3 face over the version-2 face (Linux), the 64-bit .sem over the Linux
        # version-3 face.
        "sem_over_linux": median_ratios(linux_runs, sem_runs, [(p, p, p) for p in paths]),
        "sem64_over_sem": median_ratios(sem_runs, sem64_runs, [(p, p, p) for p in paths]) if sem64_runs else {},
        "denormal_over_normal_linux": median_ratios(linux_runs, linux_runs,
                                                    [(p, p, denormal[p]) for p in paths if p in denormal]),
        "denormal_over_normal_dll": median_ratios(dll_runs, dll_runs,
                                                  [(p, p, denormal[p]) for p in paths if p in denormal])
                                    if dll_runs else {},
        "memory": memory,
        "repeat": a.repeat,
        "cpu": a.cpu if PIN else None,
    }
    with open(os.path.join(out_dir, "figures.json"), "w") as f:
        json.dump(figures, f, indent=1)
    bench_table.print_all(figures, sys.stdout)
    return 0


if __name__ == "__main__":
    sys.exit(main())
