#!/usr/bin/python3
"""Every plug-in in jalv, headless, against a private JACK server on its dummy backend: eight
jalv clients (the seven plug-ins and a vol_add whose Add makes a constant 0.5 for the two
effects' inputs), a recording of the seven outputs, then a control set over each jalv's
standard input, and a recording after it. The recordings must show the change: silence to
sound where Active goes on, a new level where a level changes, the line drop falling into its
drop-out, and big_delay, started with Active off, passing its dry signal alone and then, once
jalv's worker thread has switched it on, the dry signal with its echo. A ninth client loads
one of the bundle's presets (jalv 1.6's "preset URI" command: its -p prints control changes
instead) and its "controls" command must print the values the preset names. Last,
big_delay's Delay_Time set beyond what its memory holds in Time(s) (500 s) is held to the
memory's end, as its "delay_time_used" output shows through jalv's "monitors" command, and
taken as it is once the Time Mode counts milliseconds.

The test runs in a mount namespace of its own with a fresh /dev/shm (where JACK keeps its
shared memory, semaphores, sockets and metadata database), where unshare(1) may make one: a
jackd that another run left ended at a bad time (killed while holding the database's lock)
otherwise hangs every later server of the same user at its start.

Nothing waits a fixed time for the host: each jalv's "controls" must print the value sent
before the second recording starts, and a recording whose state does not hold yet (a busy
machine drops JACK periods, the worker allocates big_delay's memory when it gets to it) is made
again, up to RECORDINGS times, since what it checks is a state that stays.

    jalv_test.py BUNDLE_PARENT WORKDIR"""

import os
import shutil
import subprocess
import sys
import time

import numpy as np
import soundfile as sf

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import lv2hosts as h  # noqa: E402

RATE = 48000
PERIOD = 1024
RECORD_SECONDS = 1
RECORDINGS = 8  # of each state, at the most
JACK_TOOL_SECONDS = 5  # a jack_lsp or jack_connect that takes longer counts as failed (a busy server can stall them)

# deliverable: (controls at start, the command sent later, the output recorded, what the
# samples show before it and after it). A JACK cycle a busy machine misses may leave a block
# of silence in the recording: a check holds for 95% of the samples of its window.
def mostly(condition):
    return lambda x: float(np.mean(condition(x))) >= 0.95


silent = mostly(lambda x: np.abs(x) < 1e-6)


def near(value):
    return mostly(lambda x: np.abs(x - value) < 1e-6)


def sounding(x):
    return float(np.abs(x).max()) > 0.1 and float(np.mean(np.abs(x) > 1e-3)) >= 0.5


CLIENTS = {
    "vol_add": ([], "add = 2.5", "out", silent, near(0.25)),
    "audio_osc_a": (["waveform_a=1"], "active = 1", "wave_out", silent, sounding),
    "multi_osc4": (["active_waves=2"], "active = 1", "wave_out", silent, sounding),
    "multi_osc_out8": ([], "active = 1", "wave_out_1", silent, sounding),
    "spectral_osc8": (["level_1=5"], "active = 1", "wave_out", silent, sounding),
    # Half the constant 0.5 beside its echo, 10 ms later (jack_rec's integer samples stop short
    # of 1.0: the dry level at 50 %).
    "big_delay": (["delay_time=0.01", "active=0", "dry_level=5"], "active = 1", "dly_out", near(0.25), near(0.75)),
    "line_drop": (["active_time_s=30", "fade_time_s=0", "drop_out_time_s=10"], "active_time_s = 0", "out",
                  near(0.5), silent),
}
FED = {"big_delay": "audio_in", "line_drop": "in"}  # inputs the constant source feeds
# The preset loaded, and values it sets ("Nasal Pulse": two saws in Dual Width A-B at a width
# of 2, switched on), each unlike the control's default.
PRESET = ("audio_osc_a", "urn:zr-modules:preset:audio_osc_a:nasal_pulse",
          {"wave_mode": 5, "waveform_a": 1, "waveform_b": 1, "phase_mix_width_depth_10": 2, "active": 1})


# big_delay's Delay_Time beyond its memory at 48 kHz in Time(s), held to 174.76263 s; the same
# 500 in Time(ms), taken.
REACH = [("delay_time = 500", 174.76263), ("time_mode = 1", 500.0)]


def controls_printed(log_path):
    """The last value jalv printed for each control ("SYMBOL = VALUE" lines)."""
    values = {}
    for line in open(log_path):
        line = line.removeprefix("> ").strip()
        symbol, eq, value = line.partition(" = ")
        if eq:
            try:
                values[symbol] = float(value)
            except ValueError:
                pass
    return values


def wait_for(predicate, seconds, what):
    end = time.time() + seconds
    while time.time() < end:
        if predicate():
            return
        time.sleep(0.05)
    raise RuntimeError(f"timed out waiting for {what}")


ISOLATED = "ZR_JALV_ISOLATED"


def isolated():
    """The test again in a mount namespace with a /dev/shm of its own: its exit status, or None
    where no namespace can be made (then the test runs as it is)."""
    if os.environ.get(ISOLATED) or shutil.which("unshare") is None:
        return None
    wrap = ["unshare", "--mount", "--map-root-user", "sh", "-c", 'mount -t tmpfs -o size=256m tmpfs /dev/shm && exec "$@"', "sh"]
    if subprocess.run(wrap + ["true"], capture_output=True).returncode != 0:
        print("(no mount namespace of its own: JACK's /dev/shm is the machine's)")
        return None
    return subprocess.run(wrap + [sys.executable, os.path.abspath(__file__)] + sys.argv[1:],
                          env={**os.environ, ISOLATED: "1"}).returncode


def main():
    status = isolated()
    if status is not None:
        return status
    bundles, workdir = os.path.abspath(sys.argv[1]), sys.argv[2]
    os.makedirs(workdir, exist_ok=True)
    server = f"zrlv2{os.getpid()}"
    env = h.clean_env(bundles, workdir, JACK_DEFAULT_SERVER=server, JACK_NO_START_SERVER="1")
    faults = []
    started = time.time()
    jackd = subprocess.Popen(["jackd", "--no-realtime", "-n", server, "-d", "dummy", "-r", str(RATE),
                              "-p", str(PERIOD)], env=env, stdout=open(os.path.join(workdir, "jackd.log"), "w"),
                             stderr=subprocess.STDOUT)
    clients = {}
    rec = None  # jack_rec, once started
    try:
        def ports():
            rc, out, _ = h.run(["jack_lsp"], env, timeout=JACK_TOOL_SECONDS)
            return out.split() if rc == 0 else []
        wait_for(lambda: ports() != [] or jackd.poll() is not None, 10, "jackd")
        if jackd.poll() is not None:
            raise RuntimeError("jackd stopped: " + open(os.path.join(workdir, "jackd.log")).read()[-400:])

        def start(name, deliverable, controls):
            cmd = ["stdbuf", "-oL", "jalv", "-n", name, "-x"]
            for c in controls:
                cmd += ["-c", c]
            log = open(os.path.join(workdir, f"{name}.log"), "w")
            clients[name] = subprocess.Popen(cmd + [h.uri(deliverable)], env=env, stdin=subprocess.PIPE,
                                             stdout=log, stderr=subprocess.STDOUT, text=True)
        start("zr_source", "vol_add", ["add=5"])
        start("zr_preset", PRESET[0], [])
        for deliverable, (controls, _, _, _, _) in CLIENTS.items():
            start(f"zr_{deliverable}", deliverable, controls)
        wanted = [f"zr_{d}:{c[2]}" for d, c in CLIENTS.items()] + ["zr_source:out"]
        wait_for(lambda: all(p in ports() for p in wanted) or any(c.poll() is not None for c in clients.values()),
                 20, "the jalv clients' ports")
        for name, c in clients.items():
            if c.poll() is not None:
                raise RuntimeError(f"jalv {name} exited {c.returncode}: " +
                                   open(os.path.join(workdir, f"{name}.log")).read()[-400:])
        # A jalv client's ports exist before it activates, and JACK refuses to connect the ports
        # of a client not yet active: each connection is tried until it holds.
        for deliverable, port in FED.items():
            cmd = ["jack_connect", "zr_source:out", f"zr_{deliverable}:{port}"]
            wait_for(lambda: h.run(cmd, env, timeout=JACK_TOOL_SECONDS)[0] == 0, 20,
                     f"a connection to zr_{deliverable}:{port}")
        print(f"jackd and {len(clients)} jalv clients ready after {time.time() - started:.2f} s")

        recorded = [f"zr_{d}:{c[2]}" for d, c in CLIENTS.items()]

        def record(path):
            """The seven outputs for RECORD_SECONDS."""
            nonlocal rec
            rec = None

            def recording():
                # jack_rec ends at once when a client it connects to is not active yet: start it again.
                nonlocal rec
                if rec is None or rec.poll() is not None:
                    rec = subprocess.Popen(["jack_rec", "-f", path, "-d", str(RECORD_SECONDS), "-b", "32"] + recorded,
                                           env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                    return False
                _, out, _ = h.run(["jack_lsp", "-c", recorded[-1]], env, timeout=JACK_TOOL_SECONDS)
                return len(out.split()) > 1  # the port and what it is connected to
            wait_for(recording, 20, "jack_rec's connections")
            if rec.wait(timeout=RECORD_SECONDS + 20) != 0:
                raise RuntimeError(f"jack_rec exited {rec.returncode}")
            x, rate = sf.read(path, dtype="float64", always_2d=True)
            if rate != RATE or x.shape[1] != len(CLIENTS) or x.shape[0] < RATE * RECORD_SECONDS * 0.9:
                raise RuntimeError(f"the recording holds {x.shape} samples at {rate} Hz")
            return x

        def record_until(name, state):
            """A recording in which every output shows its state (`state` picks was or becomes),
            made again while one does not: the outputs' check, and the recordings it took."""
            for attempt in range(1, RECORDINGS + 1):
                x = record(os.path.join(workdir, f"{name}.wav"))
                shown = {d: state(c)(x[:, k]) for k, (d, c) in enumerate(CLIENTS.items())}
                if all(shown.values()) or attempt == RECORDINGS:
                    return x, shown, attempt

        before, was, tries = record_until("before", lambda c: c[3])
        print(f"  before the controls: {tries} recording(s)")
        for deliverable, (_, command, _, _, _) in CLIENTS.items():
            stdin = clients[f"zr_{deliverable}"].stdin
            stdin.write(command + "\ncontrols\n")
            stdin.flush()
        # Each jalv has taken its control once its "controls" prints the new value.
        for deliverable, (_, command, _, _, _) in CLIENTS.items():
            symbol, _, value = command.partition(" = ")
            log = os.path.join(workdir, f"zr_{deliverable}.log")
            wait_for(lambda: abs(controls_printed(log).get(symbol, float("nan")) - float(value)) < 1e-6, 20,
                     f"zr_{deliverable} printing '{command}'")
        after, becomes, tries = record_until("after", lambda c: c[4])
        print(f"  after the controls: {tries} recording(s)")
        for k, (deliverable, (_, command, _, _, _)) in enumerate(CLIENTS.items()):
            a, b = before[:, k], after[:, k]
            ok = was[deliverable] and becomes[deliverable]
            print(f"  {deliverable}: '{command}': peak {np.abs(a).max():.3g} -> {np.abs(b).max():.3g} "
                  f"{'ok' if ok else 'WRONG'}")
            if not ok:
                faults.append(f"{deliverable}: the recordings do not show '{command}' taking effect")

        preset = clients["zr_preset"].stdin
        preset.write(f"preset {PRESET[1]}\ncontrols\n")
        preset.flush()
        preset_log = os.path.join(workdir, "zr_preset.log")
        wait_for(lambda: all(s in controls_printed(preset_log) for s in PRESET[2]) and
                 all(abs(controls_printed(preset_log)[s] - v) < 1e-6 for s, v in PRESET[2].items()), 10,
                 f"the controls of {PRESET[1]} printed by jalv")
        print(f"  preset {PRESET[1]}: {', '.join(f'{s} = {v:g}' for s, v in PRESET[2].items())}")

        delay = clients["zr_big_delay"].stdin
        delay_log = os.path.join(workdir, "zr_big_delay.log")
        for command, used in REACH:
            delay.write(command + "\n")
            delay.flush()

            def shown():
                # jalv prints the output controls as they stand: ask until run() has taken the change.
                delay.write("monitors\n")
                delay.flush()
                time.sleep(0.1)
                return abs(controls_printed(delay_log).get("delay_time_used", -1) - used) < 1e-3
            wait_for(shown, 10, f"big_delay's delay_time_used = {used} after '{command}'")
            print(f"  big_delay: '{command}': delay_time_used = {controls_printed(delay_log)['delay_time_used']:g}")

    except Exception as e:  # noqa: BLE001 - any failure of the hosts is the test's failure
        faults.append(str(e))
    finally:
        # The server first: with jackd 1.9.21, a jalv client with many ports (multi_osc_out8
        # has 37) that closes while the server runs hangs in jack_client_close. Without the
        # server each jalv, at the end of its input, frees the plug-in and exits 0.
        jackd.terminate()
        try:
            jackd.wait(timeout=30)  # a loaded machine is slow to stop it
        except subprocess.TimeoutExpired:
            jackd.kill()
        if rec is not None and rec.poll() is None:
            rec.kill()
        for name, c in clients.items():
            try:
                c.stdin.close()
            except OSError:
                pass
        for name, c in clients.items():
            try:
                rc = c.wait(timeout=10)
            except subprocess.TimeoutExpired:
                c.kill()
                rc = "killed after 10 s"
            if rc != 0:
                faults.append(f"jalv {name} ended with {rc}: " +
                              open(os.path.join(workdir, f"{name}.log")).read()[-300:])
    print(f"jalv test took {time.time() - started:.2f} s")
    return h.report(faults)


if __name__ == "__main__":
    sys.exit(main())
