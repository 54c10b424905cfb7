"""CPU cost per module from the benchmark program (build/bin/zr_bench): ns per output sample of
each module's main routines, and what that is as a share of one core per instance at 48 kHz.

ROUTINES is the one place that ties benchmark names to modules. A benchmark that is renamed or
removed fails the guide's build with its name, instead of leaving a gap in a table."""
import json
import os
import re
import subprocess
from dataclasses import dataclass

from guide.failure import GuideError

RATE_HZ = 48000


@dataclass(frozen=True)
class Routine:
    benchmark: str   # the benchmark's full name, as zr_bench --benchmark_list_tests prints it
    what: str        # the case in a musician's words
    waves: int = 0   # for per-wave counters: the waves that make one output sample


ROUTINES = {
    "vol_add": [
        Routine("volAdd/processCopySignal", "Level 10, no offset: the signal is copied through"),
        Routine("volAdd/processScale", "a fixed level (Linear)"),
        Routine("volAdd/processScaleSquared", "a fixed level (Analogue)"),
        Routine("volAdd/processScaleAdd", "level and offset both modulated"),
    ],
    "audio_osc_a": [
        Routine("oscA/Single_BlockStatic/64", "one waveform, fixed pitch"),
        Routine("oscA/Single_Octave/64", "one waveform, pitch modulated every sample (Oct)"),
        Routine("oscA/DualSum_Octave/64", "Dual A+B, pitch modulated every sample"),
        Routine("oscA/PhaseDistort_Octave_ModStream/64", "PhaseDistort with modulated depth and pitch"),
    ],
    "multi_osc4": [
        Routine("multiOsc/blockRate4/1", "one saw, fixed pitch", waves=1),
        Routine("multiOsc/blockRate4/4", "four saws, fixed pitch", waves=4),
        Routine("multiOsc/blockRatePulse4/4", "four pulse waves, fixed pitch", waves=4),
        Routine("multiOsc/perSampleAll4/4", "four saws, pitch and phase modulated every sample", waves=4),
    ],
    "multi_osc_out8": [
        Routine("multiOsc/blockRate8/1", "one saw, fixed pitch", waves=1),
        Routine("multiOsc/blockRate8/8", "eight saws, fixed pitch", waves=8),
        Routine("multiOsc/perSampleAll8/8", "eight saws, pitch and phase modulated every sample", waves=8),
    ],
    "spectral_osc8": [
        Routine("spectral/processBasic/0", "eight harmonics, fixed pitch and levels (Normal)"),
        Routine("spectral/processBasic/1", "eight harmonics, fixed pitch and levels (High)"),
        Routine("spectral/processPitchOctLevels/0", "pitch and all eight levels modulated every sample"),
        Routine("spectral/processSyncPreciseOct_PitchOct/0", "hard sync with modulated pitch"),
    ],
    "big_delay": [
        Routine("delay/processStaticTime", "Static Time, no feedback"),
        Routine("delay/processFixedTimeFeedback", "Modulated Time mode, fixed time, damped feedback"),
        Routine("delay/processModulatedAll", "time, feedback and damping all modulated"),
    ],
    "line_drop": [
        Routine("lineDrop/processStreamingInput_fading", "a streaming input during a fade"),
        Routine("lineDrop/processStaticInput_plateau", "a fixed input on a plateau"),
    ],
}


@dataclass(frozen=True)
class Cost:
    routine: Routine
    ns_per_sample: float

    @property
    def core_percent(self):
        """The share of one core that one instance takes at 48 kHz, in per cent."""
        return self.ns_per_sample * 1e-9 * RATE_HZ * 100.0


def _ns_per_output_sample(result, routine):
    # Every benchmark counts output samples as items, except the multi-oscillators', which
    # report seconds per wave-sample in a counter; a whole output sample costs `waves` of them.
    if "items_per_second" in result:
        return 1e9 / result["items_per_second"]
    if routine.waves and "ns_per_wave_sample" in result:
        return result["ns_per_wave_sample"] * 1e9 * routine.waves
    raise GuideError(f"benchmark {routine.benchmark} reports no per-sample figure "
                     f"(neither items_per_second nor ns_per_wave_sample)")


def measure(build_dir, min_time_s, work_dir):
    """Runs the mapped benchmarks once and returns {deliverable: [Cost]} and the run's context."""
    exe = os.path.join(build_dir, "bin", "zr_bench")
    if not os.access(exe, os.X_OK):
        raise GuideError(f"no benchmark program at {exe} (run make build)")
    listed = subprocess.run([exe, "--benchmark_list_tests"], capture_output=True, text=True)
    if listed.returncode != 0:
        raise GuideError(f"{exe} --benchmark_list_tests failed: {listed.stderr.strip()}")
    known = set(listed.stdout.split())
    wanted = [r for routines in ROUTINES.values() for r in routines]
    for r in wanted:
        if r.benchmark not in known:
            raise GuideError(f"benchmark {r.benchmark} (CPU figure of the guide) is not in {exe}: "
                             f"renamed? update docs/guide/cpu.py")
    pattern = "^(" + "|".join(re.escape(r.benchmark) for r in wanted) + ")$"
    out = os.path.join(work_dir, "benchmarks.json")
    run = subprocess.run([exe, "--benchmark_filter=" + pattern, "--benchmark_format=json",
                          f"--benchmark_min_time={min_time_s}", "--benchmark_out=" + out,
                          "--benchmark_out_format=json"], capture_output=True, text=True)
    if run.returncode != 0:
        raise GuideError(f"{exe} failed: {run.stderr.strip()}")
    with open(out) as f:
        report = json.load(f)
    results = {b["name"]: b for b in report["benchmarks"] if b.get("run_type", "iteration") == "iteration"}
    costs = {}
    for deliverable, routines in ROUTINES.items():
        costs[deliverable] = []
        for r in routines:
            if r.benchmark not in results:
                raise GuideError(f"benchmark {r.benchmark} did not run (see {out})")
            costs[deliverable].append(Cost(r, _ns_per_output_sample(results[r.benchmark], r)))
    return costs, report["context"]
