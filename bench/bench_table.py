#!/usr/bin/env python3
"""The table `make bench` prints, from the figures run_bench.py gathered (BUILD/bench/figures.json):
one row per routine, the targets met or missed, the memory of long renders, and one summary
line per module for the README.

Usage as a program: bench_table.py BUILD/bench/figures.json
"""
import json
import sys

ORDER = ["vol_add", "audio_osc_a", "multi_osc4", "multi_osc_out8", "spectral_osc8", "big_delay", "line_drop"]
DLL_TARGET = 1.3
SEM_TARGET = 1.03    # the version-3 face over the version-2 face, on Linux
SEM64_TARGET = 1.1   # the 64-bit .sem over the Linux version-3 face
DENORMAL_TARGET = 1.5


def short_peer(name):
    return name.replace("peer/", "").replace("memcpy_block", "memcpy")


def ns(v):
    if v is None:
        return "-"
    return f"{v:.0f}" if v >= 100 else f"{v:.1f}" if v >= 10 else f"{v:.2f}" if v >= 1 else f"{v:.3f}"


def ratio(v):
    return "-" if v is None else f"{v:.2f}x"


class Rows:
    """The figures of each scenario, per wave for the multi-oscillators."""

    def __init__(self, figures):
        self.f = figures
        self.by_name = {}
        self.rows = []
        for s in figures["scenarios"]:
            self.by_name[s["bench"]["name"]] = s
        for s in figures["scenarios"]:
            self.rows.append(self.row(s))

    def gb(self, name, waves):
        b = self.f["google_benchmark"].get(name)
        if not b:
            return None
        return b.get("ns_per_wave_sample") if waves else b.get("ns_per_sample")

    def render(self, side, path, waves):
        r = self.f[side].get(path)
        if not r:
            return None
        return r["ns_per_sample"] / (waves or 1)

    def row(self, s):
        path, b = s["path"], s["bench"]
        waves = b.get("waves", 0)
        r = {"deliverable": path.replace("\\", "/").split("/")[-2], "name": b["name"],
             "routine": b.get("routine", ""), "path": path}
        r["linux"] = self.gb(b["name"], waves)
        r["linux_render"] = self.render("modhost_linux", path, waves)
        r["dll"] = self.render("modhost_dll", path, waves)
        r["dll_ratio"] = self.f.get("dll_over_linux", {}).get(path)
        r["sem"] = self.render("modhost_sem", path, waves) if "modhost_sem" in self.f else None
        r["sem_ratio"] = self.f.get("sem_over_linux", {}).get(path)
        r["sem64"] = self.render("modhost_sem64", path, waves) if "modhost_sem64" in self.f else None
        r["sem64_ratio"] = self.f.get("sem64_over_sem", {}).get(path)
        r["calls"] = (self.f["modhost_dll"].get(path) or self.f["modhost_linux"].get(path) or {}).get("calls")
        # Denormal inputs against the same routine's normal ones; a tail against its routine.
        r["denormal_linux"] = r["denormal_dll"] = None
        if self.f["denormal_copies"].get(path):
            d = self.gb(b["name"] + "/denormal", waves)
            r["denormal_linux"] = d / r["linux"] if d and r["linux"] else None
            r["denormal_dll"] = self.f.get("denormal_over_normal_dll", {}).get(path)
        if b.get("normal") in self.by_name:
            normal = self.by_name[b["normal"]]
            n = self.gb(b["normal"], 0)
            r["denormal_linux"] = r["linux"] / n if r["linux"] and n else None
            nd = self.render("modhost_dll", normal["path"], 0)
            r["denormal_dll"] = r["dll"] / nd if r["dll"] and nd else None
        factor = b.get("peer_factor", 1)
        r["peers"] = []
        for p in b.get("peers", []):
            pf = self.f["peers"].get(p)
            if pf:
                v = pf["ns_per_sample"] * factor
                r["peers"].append((short_peer(p) + (f" x{factor}" if factor != 1 else ""), v,
                                   r["linux"] / v if r["linux"] else None))
        return r

    def get(self, name):
        for r in self.rows:
            if r["name"] == name:
                return r
        return None


def print_table(rows, out):
    w = 44
    out.write("ns per output sample (per wave and sample for the multi-oscillators); medians of "
              "the runs.\n"
              "  Linux: Google Benchmark (zr_bench), the routine called in a loop.  render: "
              "`modhost bench`, its calls within a render.\n"
              "  DLL: `modhost.exe bench` under Wine, the same render of the 32-bit DLL; /Linux: "
              "DLL render over Linux render (median of the runs' ratios).\n"
              "  SEM: `modhost --sem bench`, the render through the version-3 face; /v2: over the "
              "Linux render.  SEM64: the 64-bit .sem under Wine; /SEM: over the SEM render.\n"
              "  denormal: inputs at denormal levels (1e-38 .. 1e-45) over normal ones, Linux "
              "(Google Benchmark) and (DLL) render; a tail: over its routine with live input.\n"
              "  peers: their ns per sample on Linux and ours (Linux) over theirs.\n\n")
    head = (f"{'routine':<{w}} {'Linux':>7} {'render':>7} {'DLL':>7} {'/Linux':>7} "
            f"{'SEM':>7} {'/v2':>7} {'SEM64':>7} {'/SEM':>7} {'denormal':>8} {'(DLL)':>7}  peers")
    out.write(head + "\n" + "-" * (len(head) + 40) + "\n")
    for d in ORDER + sorted({r["deliverable"] for r in rows} - set(ORDER)):
        mine = [r for r in rows if r["deliverable"] == d]
        if not mine:
            continue
        out.write(d + "\n")
        for r in mine:
            peers = "; ".join(f"{n} {ns(v)} ({ratio(q)})" for n, v, q in r["peers"])
            flag = " !" if (r["dll_ratio"] or 0) > DLL_TARGET else "  "
            semFlag = " !" if (r["sem_ratio"] or 0) > SEM_TARGET else "  "
            sem64Flag = " !" if (r["sem64_ratio"] or 0) > SEM64_TARGET else "  "
            out.write(f"  {r['name']:<{w - 2}} {ns(r['linux']):>7} {ns(r['linux_render']):>7} "
                      f"{ns(r['dll']):>7} {ratio(r['dll_ratio']):>7}{flag}"
                      f"{ns(r['sem']):>7} {ratio(r['sem_ratio']):>7}{semFlag}"
                      f"{ns(r['sem64']):>7} {ratio(r['sem64_ratio']):>7}{sem64Flag}"
                      f"{ratio(r['denormal_linux']):>7} {ratio(r['denormal_dll']):>7}  {peers}\n")
    out.write("osc_link\n  (no audio: it only hands out the table link at open)\n")


def check(out, what, ok, detail):
    out.write(f"  [{'met' if ok else 'MISSED'}] {what}: {detail}\n")
    return ok


def dll_estimate(r):
    """The DLL's figure in the loop measure: Linux's times the DLL/Linux ratio of the renders."""
    return r["linux"] * r["dll_ratio"] if r and r["linux"] and r["dll_ratio"] else None


def print_targets(rows, figures, out):
    t = rows.get
    out.write("\nTargets (Linux: Google Benchmark; DLL: the same figure times the DLL's render ratio, "
              "and its own render figure):\n")

    def both(name, limit, label):
        r = t(name)
        if not r:
            return check(out, label, False, f"no figures for {name}")
        est = dll_estimate(r)
        ok = r["linux"] is not None and r["linux"] <= limit and (est is None or est <= limit)
        return check(out, label, ok, f"{name}: Linux {ns(r['linux'])}, DLL {ns(est)} "
                                     f"(render {ns(r['dll'])}) <= {limit}")

    slower = [r for r in rows.rows if (r["dll_ratio"] or 0) > DLL_TARGET]
    check(out, f"DLL within {DLL_TARGET}x of Linux, every routine", not slower,
          "all within" if not slower else ", ".join(f"{r['name']} {ratio(r['dll_ratio'])}" for r in slower))
    for key, limit, label in (("sem_ratio", SEM_TARGET, "the version-3 face within {}x of version 2 on Linux"),
                              ("sem64_ratio", SEM64_TARGET, "the 64-bit .sem within {}x of Linux (version 3)")):
        over = [r for r in rows.rows if (r[key] or 0) > limit]
        measured = [r for r in rows.rows if r[key]]
        check(out, label.format(limit) + ", every routine", measured and not over,
              "no figures" if not measured else "all within" if not over else
              ", ".join(f"{r['name']} {ratio(r[key])}" for r in over))
    both("oscA/Single_BlockStatic/64", 2.5, "audio_osc_a one slot, static pitch <= 2.5")
    both("oscA/Single_Octave/64", 8, "audio_osc_a per-sample pitch (Oct) <= 8")
    both("oscA/Single_Linear/64", 8, "audio_osc_a per-sample pitch (Khz) <= 8")
    for cls in ("BlockStatic", "Linear", "Octave"):
        one, two = t(f"oscA/Single_{cls}/64"), t(f"oscA/DualSum_{cls}/64")
        if one and two and one["linux"] and two["linux"]:
            q = two["linux"] / one["linux"]
            qd = (dll_estimate(two) / dll_estimate(one)) if dll_estimate(one) and dll_estimate(two) else None
            check(out, f"audio_osc_a two slots <= 1.6x one ({cls})", q <= 1.6 and (qd is None or qd <= 1.6),
                  f"Linux {ratio(q)}, DLL {ratio(qd)}")
    for name in ("multiOsc/blockRate4/4", "multiOsc/blockRate8/4", "multiOsc/blockRate8/8"):
        both(name, 2.5, "multi_osc block rate <= 2.5 per wave")
    for q in ("0", "1"):
        both(f"spectral/processBasic/{q}", 10, "spectral_osc8 static <= 10")
        both(f"spectral/processPitchOct/{q}", 21, "spectral_osc8 per-sample pitch (Oct) <= 21")
        both(f"spectral/processPitchLinear/{q}", 21, "spectral_osc8 per-sample pitch (Khz) <= 21")
    for name in ("delay/processStaticTimeFeedback", "delay/processFixedTimeFeedback"):
        both(name, 3.0, "big_delay with feedback <= 3.0")
    memcpy = figures["peers"].get("peer/memcpy_block", {}).get("ns_per_sample")
    if memcpy:
        for f in ("processZero", "processCopyAdd", "processCopySignal", "processScale", "processScaleSquared",
                  "processGainPlusAdd"):
            both(f"volAdd/{f}", round(1.5 * memcpy, 4), f"vol_add {f} <= 1.5x memcpy ({ns(memcpy)})")
    slow = [r for r in rows.rows
            if (r["denormal_linux"] or 0) > DENORMAL_TARGET or (r["denormal_dll"] or 0) > DENORMAL_TARGET]
    check(out, f"denormal inputs and the minute-long tail <= {DENORMAL_TARGET}x normal, every routine", not slow,
          "all within" if not slow else ", ".join(
              f"{r['name']} {ratio(r['denormal_linux'])}/{ratio(r['denormal_dll'])}" for r in slow))
    m = figures.get("memory", {})
    if m:
        ten = m["600"]["peak_resident_mb"]
        one, hour = m["1"]["peak_resident_mb"], m["3600"]["peak_resident_mb"]
        check(out, "multi_osc_out8, eight outputs, 10 min render under 64 MB resident", ten < 64, f"{ten:.1f} MB")
        check(out, "the same for 1 s and 1 h", abs(hour - one) <= 0.1 * one + 1,
              f"1 s {one:.1f} MB, 1 h {hour:.1f} MB ({m['3600']['wall_seconds']:.0f} s to render)")
    w = m.get("wav_input", {})
    if w:
        short, long = w["10"]["peak_resident_mb"], w["600"]["peak_resident_mb"]
        check(out, "a wav: input (44.1 kHz into 48 kHz) of 10 s and of 10 min: the same memory",
              abs(long - short) <= 0.1 * short + 1,
              f"10 s {short:.1f} MB, 10 min {long:.1f} MB ({w['600']['wall_seconds']:.0f} s to render)")


# One line per module for the README: the routine, and the peer doing its job.
SUMMARY = [
    ("vol_add", "volAdd/processScale", "peer/memcpy_block"),
    ("audio_osc_a", "oscA/Single_BlockStatic/64", "peer/faust/os.sawtooth"),
    ("audio_osc_a", "oscA/Single_Octave/64", "peer/faust/os.osc_per_sample_freq"),
    ("multi_osc4", "multiOsc/blockRate4/4", "peer/faust/os.sawtooth"),
    ("multi_osc_out8", "multiOsc/blockRate8/8", "peer/faust/os.sawtooth"),
    ("spectral_osc8", "spectral/processBasic/0", "peer/stk/SineWave"),
    ("big_delay", "delay/processFixedTimeFeedback", "peer/faust/de.fdelay_smooth_feedback"),
    ("line_drop", "lineDrop/processStreamingInput_fading", "peer/memcpy_block"),
]


def print_summary(rows, figures, out):
    out.write("\nREADME summary (Linux figures; the DLL's render ratio beside):\n")
    for module, name, peer in SUMMARY:
        r = rows.get(name)
        if not r:
            continue
        match = [(n, v, q) for n, v, q in r["peers"] if n.startswith(short_peer(peer))]
        p = f"{match[0][0]} {ns(match[0][1])} ns, ours {ratio(match[0][2])}" if match else "no peer"
        out.write(f"| `{module}` | {name.split('/', 1)[1]} | {ns(r['linux'])} ns | DLL {ratio(r['dll_ratio'])} | {p} |\n")


def print_all(figures, out):
    rows = Rows(figures)
    print_table(rows.rows, out)
    print_targets(rows, figures, out)
    print_summary(rows, figures, out)


if __name__ == "__main__":
    with open(sys.argv[1]) as f:
        print_all(json.load(f), sys.stdout)
