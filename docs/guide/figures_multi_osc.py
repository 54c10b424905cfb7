"""Pictures of the multi-oscillators: the four waves and their mix, the eight outputs, and the
analogue drift of pitch over time. Every render wires the table link, as a user must."""
import numpy as np

from guide import plotting as P
from guide.modhost import linked
from guide.signals import oct_hz, pitch_track

RATE = 48000
MIX_WAVES = [("Saw", 1.0, 5), ("Square", 1.5, 4), ("Triangle", 2.0, 4), ("Sine", 3.0, 3)]


def _pins(waves, root, active_waves=None):
    pins = {"Active": "ON", "Root Pitch": root, "# Active Waves": active_waves or len(waves)}
    for i, (w, ratio, level) in enumerate(waves, start=1):
        pins.update({f"Waveform {i}": w, f"Tuning {i}": ratio, f"Level {i}": level})
    return pins


def mix(ctx, path):
    root = 3.0
    n = int(round(2 * RATE / oct_hz(root))) + 1
    fig, axes = P.figure(10, 6.0, len(MIX_WAVES) + 1, 1, sharex=True, sharey=True)
    for i, (w, ratio, level) in enumerate(MIX_WAVES):
        solo = [(ww, rr, ll if j == i else 0) for j, (ww, rr, ll) in enumerate(MIX_WAVES)]
        out, _ = ctx.modhost.render(f"multi4_solo_{i + 1}", linked("multi_osc4", _pins(solo, root), ["Wave.Out"],
                                                                    samples=n))
        P.waveform(axes[i][0], out[:, 0], RATE, title=f"wave {i + 1} alone: {w}, Tuning {ratio:g}, Level {level:g}")
        axes[i][0].set_xlabel("")
    out, _ = ctx.modhost.render("multi4_mix", linked("multi_osc4", _pins(MIX_WAVES, root), ["Wave.Out"], samples=n))
    P.waveform(axes[-1][0], out[:, 0], RATE, title="Wave.Out: the four waves mixed", color=P.ACCENT)
    fig.tight_layout()
    P.save(fig, path)
    return (f"multi_osc4 at a root of {oct_hz(root):.0f} Hz (Root Pitch {root:g} V): each wave alone (the other "
            f"levels at 0), then the mix on \"Wave.Out\". A Tuning of 1.5 puts wave 2 a fifth above the root.")


def outputs(ctx, path):
    root = 3.0
    waves = [("Saw", 1.0, 5), ("Square", 2.0, 5), ("Triangle", 3.0, 5), ("Sine", 4.0, 5),
             ("Pulse:Saw", 1.0, 5), ("Peak", 1.5, 5), ("Octava", 0.5, 5), ("Cluster1", 2.0, 5)]
    pins = _pins(waves, root)
    pins["Phase/PW 5"] = 2.5
    n = int(round(2 * RATE / oct_hz(root))) + 1
    out, _ = ctx.modhost.render("multi8_outputs", linked("multi_osc_out8", pins,
                                                         [f"Wave Out {i}" for i in range(1, 9)], samples=n))
    fig, axes = P.figure(10, 6.4, 4, 2, sharex=True, sharey=True)
    for i, (w, ratio, level) in enumerate(waves):
        ax = axes[i % 4][i // 4]
        extra = ", Phase/PW 2.5 (the readings a quarter cycle apart)" if w.startswith("Pulse") else ""
        P.waveform(ax, out[:, i], RATE, title=f"Wave Out {i + 1}: {w}, Tuning {ratio:g}{extra}")
        if i % 4 != 3:
            ax.set_xlabel("")
    fig.tight_layout()
    P.save(fig, path)
    return (f"multi_osc_out8 at a root of {oct_hz(root):.0f} Hz: one wave on each of the eight outputs, each with "
            f"its own waveform and Tuning, all following the one Root Pitch.")


def drift(ctx, path):
    root, seconds = 5.0, 12
    fig, axes = P.figure(10, 3.4)
    ax = axes[0][0]
    for rate_text, color in (("1/2", P.INK), ("4", P.ACCENT)):
        pins = {"Active": "ON", "Root Pitch": root, "Analogue Drift Depth": 10, "Analogue Drift Rate(s)": rate_text}
        out, _ = ctx.modhost.render("multi_drift_" + rate_text.replace("/", "_"),
                                    linked("multi_osc4", pins, ["Wave.Out"], seconds=seconds))
        t, hz = pitch_track(out[:, 0], RATE, 0.02)
        ax.plot(t, 1200 * np.log2(hz / oct_hz(root)), color=color,
                label=f"Analogue Drift Rate(s) {rate_text}: a new target every {rate_text} s")
    for bound in (1.015, 0.985):
        ax.axhline(1200 * np.log2(bound), color=P.MUTED, linestyle="--", linewidth=1)
    ax.text(seconds, 1200 * np.log2(1.015), " ±1.5 %", color=P.MUTED, fontsize=7, va="center")
    ax.set_xlim(0, seconds)
    ax.set_xlabel("s")
    ax.set_ylabel("cents from 440 Hz")
    ax.legend(loc="lower left")
    fig.tight_layout()
    P.save(fig, path)
    return (f"Analogue drift at full depth (Analogue Drift Depth 10) on a {oct_hz(root):.0f} Hz sine, measured "
            f"from the render's zero crossings: the pitch glides in straight lines to a new random target at "
            f"each period and stays within ±1.5 % (about ±26 cents, dashed). The same drift runs in "
            f"multi_osc4 and multi_osc_out8.")
