"""Pictures of audio_osc_a: the eleven waveforms, the ten wave modes, Harmonics, Freq Limit (also
at sample rates below 40 kHz) and hard sync, each from renders of the module."""
import re

import numpy as np

from guide import plotting as P
from guide.modhost import one_module
from guide.signals import oct_hz, spectrum_db

RATE = 48000
WAVEFORMS = ["Sine", "Saw", "Ramp", "Soft Ramp", "Peak Ramp", "Square", "Triangle", "Peak", "Octava",
             "Cluster1", "Cluster2"]
WAVE_MODES = ["Single", "Dual A+B", "Dual A-B", "Dual Mix", "Dual Width A+B", "Dual Width A-B", "Ring Width",
              "Ring Width +A", "PhaseDistort", "PhaseDist Ext"]
MOD_PIN = "Phase/Mix/Width/Depth +/-10"


def _osc(ctx, name, pins, samples):
    pins = {"Active": "ON", **pins}
    out, _ = ctx.modhost.render(name, one_module("audio_osc_a", pins, "Wave.Out", samples=samples))
    return out[:, 0]


def waveforms(ctx, path):
    pitch = 3.0
    cycles = 2
    n = int(round(cycles * RATE / oct_hz(pitch))) + 1
    fig, axes = P.figure(10, 5.6, 3, 4, sharey=True)
    for i, w in enumerate(WAVEFORMS):
        ax = axes[i // 4][i % 4]
        x = _osc(ctx, "osc_a_waveform_" + str(i), {"Waveform A": w, "Pitch": pitch}, n)
        P.waveform(ax, x, RATE, title=w)
    axes[2][3].axis("off")
    axes[2][3].text(0.05, 0.5, f"Pitch {pitch:g} V ({oct_hz(pitch):.0f} Hz)\n{cycles} cycles each\n"
                    "Freq Limit 20000 Hz", transform=axes[2][3].transAxes, fontsize=9, color=P.MUTED)
    fig.tight_layout()
    P.save(fig, path)
    return (f"The eleven entries of \"Waveform A\" (and \"Waveform B\"), each over {cycles} cycles at "
            f"{oct_hz(pitch):.0f} Hz (Pitch {pitch:g} V), band-limited under the default Freq Limit of 20 kHz.")


def wave_modes(ctx, path):
    pitch, offset = 3.0, 2.5
    n = int(round(2 * RATE / oct_hz(pitch))) + 1
    fig, axes = P.figure(10, 4.4, 2, 5, sharey=True)
    for i, mode in enumerate(WAVE_MODES):
        ax = axes[i // 5][i % 5]
        pins = {"Waveform A": "Saw", "Waveform B": "Square", "Wave Mode": mode, "Pitch": pitch, MOD_PIN: offset}
        if mode == "PhaseDist Ext":
            pins[MOD_PIN] = f"sine:{oct_hz(pitch):.4f}:5"
        x = _osc(ctx, "osc_a_mode_" + str(i), pins, n)
        P.waveform(ax, x, RATE, title=mode)
    fig.tight_layout()
    P.save(fig, path)
    return (f"The ten wave modes with Saw in slot A and Square in slot B at {oct_hz(pitch):.0f} Hz. The "
            f"\"{MOD_PIN}\" input is {offset:g} (a quarter cycle of offset, a quarter of B in Dual Mix, "
            f"depth 0.25 in PhaseDistort); PhaseDist Ext reads its phase from that input alone, here a "
            f"{oct_hz(pitch):.0f} Hz sine of half a cycle either way.")


def _saw_spectrum(ctx, name, pins, seconds=0.5):
    n = int(RATE * seconds)
    x = _osc(ctx, name, {"Waveform A": "Saw", **pins}, n)
    return spectrum_db(x[n - 16384:], RATE)


def harmonics(ctx, path):
    pitch = 4.0
    f0 = oct_hz(pitch)
    counts = ["4", "16", "64", "256"]
    fig, axes = P.figure(10, 5.0, 2, 2, sharex=True, sharey=True)
    for i, count in enumerate(counts):
        ax = axes[i // 2][i % 2]
        freqs, db = _saw_spectrum(ctx, "osc_a_harmonics_" + count, {"Pitch": pitch, "Harmonics A": count})
        P.spectrum(ax, freqs, db, RATE, f0=f0, harmonics=int(count), limit_hz=20000)
        ax.set_title(f"Harmonics A = {count}")
    fig.tight_layout()
    P.save(fig, path)
    return (f"Saw at {f0:.0f} Hz (Pitch {pitch:g} V) with \"Harmonics A\" at 4, 16, 64 and 256: the "
            f"setting keeps that many harmonics, a simple low-pass; at 256 the Freq Limit (dashed, "
            f"20 kHz) stops the series first. The top axis numbers the harmonics.")


def freq_limit(ctx, path):
    fig, axes = P.figure(10, 5.0, 2, 2, sharex=True, sharey=True)
    cases = [(6.0, "2000", "ON"), (6.0, "6000", "ON"), (6.0, "20000", "ON"), (8.0, "20000", "OFF")]
    for i, (pitch, limit, on) in enumerate(cases):
        ax = axes[i // 2][i % 2]
        freqs, db = _saw_spectrum(ctx, f"osc_a_limit_{limit}_{on}",
                                  {"Pitch": pitch, "Freq Limit (Hz)": limit, "Limit Freq?": on})
        f0 = oct_hz(pitch)
        P.spectrum(ax, freqs, db, RATE, f0=f0, harmonics=int(RATE / 2 / f0),
                   limit_hz=float(limit) if on == "ON" else None)
        ax.set_title(f"{f0:.0f} Hz, Freq Limit {limit} Hz" if on == "ON"
                     else f"{f0:.0f} Hz, Limit Freq? OFF (256 harmonics fold back)")
    fig.tight_layout()
    P.save(fig, path)
    return ("A saw's spectrum under three frequency limits (dashed): harmonics above the limit are "
            "removed, the fundamental always sounds. With \"Limit Freq?\" OFF all 256 harmonics play, and "
            "those above half the sample rate fold back as inharmonic lines.")


def hard_sync(ctx, path):
    master_hz, pitch = 110.0, 4.8
    n = int(RATE * 3 / master_hz)
    sync = f"square:{master_hz:g}:-5:5"
    free = _osc(ctx, "osc_a_sync_free", {"Waveform A": "Saw", "Pitch": pitch}, n)
    # The sync signal is drawn as it reaches the oscillator: through a Volume Adjust at level 10.
    patch = one_module("audio_osc_a", {"Active": "ON", "Waveform A": "Saw", "Pitch": pitch, "Sync": sync},
                       "Wave.Out", samples=n, extra_modules={"probe": {"library": "vol_add",
                                                                        "pins": {"Signal_In": sync}}})
    patch["outputs"].append("probe:Out")
    out, _ = ctx.modhost.render("osc_a_sync_high", patch)
    synced, square = out[:, 0], out[:, 1]
    edges = np.nonzero((square[:-1] <= 0) & (square[1:] > 0))[0] + 1
    fig, axes = P.figure(10, 4.6, 3, 1, sharex=True)
    P.waveform(axes[0][0], square, RATE, title=f"Sync input: a {master_hz:g} Hz square", color=P.MUTED)
    P.waveform(axes[1][0], free, RATE, title=f"Saw at {oct_hz(pitch):.0f} Hz, Sync not wired")
    P.waveform(axes[2][0], synced, RATE, title="The same saw with Sync wired: it restarts at every rising edge",
               color=P.ACCENT)
    for e in np.concatenate([[0], edges]):
        for ax in (axes[1][0], axes[2][0]):
            ax.axvline(e * 1000.0 / RATE, color=P.MUTED, linestyle=":", linewidth=1)
    for ax in axes[:2]:
        ax[0].set_xlabel("")
    fig.tight_layout()
    P.save(fig, path)
    return (f"Hard sync: a saw at {oct_hz(pitch):.0f} Hz restarted by every rising edge of a {master_hz:g} Hz "
            f"square on its Sync input (Sync Accuracy High, so the restart falls between samples). The "
            f"dotted lines are the edges; the synced wave repeats at the master's rate.")


def folded_db(x, rate, f0):
    """The energy of a tone's non-harmonic lines (anything but multiples of f0), in dB of the whole."""
    x = np.asarray(x, dtype=np.float64)
    power = np.abs(np.fft.rfft(x * np.kaiser(len(x), 20.0))) ** 2
    freqs = np.fft.rfftfreq(len(x), 1.0 / rate)
    nearest = np.round(freqs / f0)
    harmonic = (nearest >= 1) & (np.abs(freqs - nearest * f0) <= 30.0)
    return 10.0 * np.log10(power[~harmonic].sum() / power.sum())


def _stated_folds(ctx):
    """The fold-back figures Freq Limit's description states: {rate in Hz: dB}."""
    info = ctx.modhost.info("audio_osc_a")
    text = next(p["description"] for p in info["pins"] if p["name"] == "Freq Limit (Hz)")
    stated = {int(round(float(khz) * 1000)): float(db)
              for db, khz in re.findall(r"(-\d+(?:\.\d+)?) dB at (\d+(?:\.\d+)?) kHz", text)}
    P.require(stated, f"Freq Limit's description states no fold-back figure: {text!r}")
    return stated


def low_rate(ctx, path):
    """A 3 kHz saw at sample rates below 40 kHz, where the default Freq Limit lies above half the
    rate; its fold-back measured, and checked against what the pin's description says."""
    f0, seconds = 3000.0, 0.5
    pins = {"Waveform A": "Saw", "Pitch Mode": "Khz", "Pitch": f0 / 1000.0}

    def render(rate, limit):
        n = int(rate * seconds)
        out, _ = ctx.modhost.render(f"osc_a_low_rate_{rate}_{limit}",
                                    one_module("audio_osc_a", {"Active": "ON", "Freq Limit (Hz)": limit, **pins},
                                               "Wave.Out", samples=n, rate=rate))
        return out[n // 4:, 0]

    measured = {rate: folded_db(render(rate, 20000), rate, f0) for rate in (22050, 32000)}
    for rate, db in _stated_folds(ctx).items():
        P.require(rate in measured and abs(measured[rate] - db) <= 0.5,
                  f"Freq Limit's description says {db:g} dB of fold-back at {rate} Hz; the render measures "
                  f"{measured.get(rate, float('nan')):.1f} dB")
    rate = 22050
    fig, axes = P.figure(10, 3.6, 1, 2, sharey=True)
    for ax, limit in zip(axes[0], (20000, 10000)):
        x = render(rate, limit)
        freqs, db = spectrum_db(x, rate)
        P.spectrum(ax, freqs, db, rate, f0=f0, harmonics=int(rate / 2 / f0), floor_db=-160)
        ax.set_xlim(1000, rate / 2)
        ax.set_title(f"Freq Limit {limit} Hz{' (the default)' if limit == 20000 else ''}: non-harmonic "
                     f"{folded_db(x, rate, f0):.1f} dB")
    fig.tight_layout()
    P.save(fig, path)
    return (f"A 3 kHz saw at a sample rate of 22.05 kHz. The default Freq Limit of 20000 Hz lies above half the "
            f"rate (11.025 kHz), so harmonics 4 to 6 are kept and fold back between the true ones: the "
            f"non-harmonic lines carry {measured[22050]:.1f} dB of the sound ({measured[32000]:.1f} dB at 32 kHz). "
            f"With the limit below half the rate, here 10000 Hz, only true harmonics remain.")
