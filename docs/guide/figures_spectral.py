"""Pictures of spectral_osc8: spectra of several harmonic-level settings, and the noise floor
of Sound Quality Normal against High."""
import numpy as np

from guide import plotting as P
from guide.modhost import one_module
from guide.signals import oct_hz, residual_db, spectrum_db

RATE = 48000
SETTINGS = [
    ("falling as 1/k (a saw's recipe)", [10, 5, 3.33, 2.5, 2, 1.67, 1.43, 1.25]),
    ("odd harmonics only (a square's)", [10, 0, 3.33, 0, 2, 0, 1.43, 0]),
    ("odd, alternating sign, 1/k\u00b2 (a triangle's)", [10, 0, -1.11, 0, 0.4, 0, -0.2, 0]),
    ("harmonics 1 and 8 only", [10, 0, 0, 0, 0, 0, 0, 5]),
]


def _render(ctx, name, pins, samples):
    pins = {"Active": "ON", **pins}
    out, _ = ctx.modhost.render(name, one_module("spectral_osc8", pins, "Wave Out", samples=samples))
    return out[:, 0]


def levels(ctx, path):
    pitch = 4.0
    f0 = oct_hz(pitch)
    n = 16384 + 4800
    fig, axes = P.figure(10, 5.2, 2, len(SETTINGS))
    for i, (label, values) in enumerate(SETTINGS):
        pins = {"Pitch": pitch, **{f"Level {k}": v for k, v in enumerate(values, start=1)}}
        x = _render(ctx, f"spectral_levels_{i}", pins, n)
        cycle = int(round(2 * RATE / f0)) + 1
        P.waveform(axes[0][i], x[-cycle:], RATE, title=label)
        freqs, db = spectrum_db(x[-16384:], RATE)
        P.spectrum(axes[1][i], freqs, db, RATE, f0=f0, harmonics=8, floor_db=-120)
        axes[1][i].set_xlim(50, 5000)
        axes[1][i].set_title("Levels " + " ".join(f"{v:g}" for v in values), fontsize=7)
    fig.tight_layout()
    P.save(fig, path)
    return (f"Four settings of the eight Level inputs at {f0:.0f} Hz (Pitch {pitch:g} V): two cycles of the wave "
            f"above, its spectrum below, harmonics numbered on the top axis. Each level is the amplitude of "
            f"its harmonic (10 on the panel is a sample value of 1.0); a negative level flips its phase.")


def quality(ctx, path):
    n, tone_hz = 65536, 1001.3
    fig, axes = P.figure(10, 3.8)
    ax = axes[0][0]
    residual = {}
    for setting, color in (("Normal", P.ACCENT), ("High", P.INK)):
        # An odd frequency in Hz mode, so the table positions never repeat and the table's error
        # spreads over the band as it does in playing.
        pins = {"Pitch Mode": "Hz", "Pitch": tone_hz, "Level 1": 5, "Sound Quality": setting}
        x = _render(ctx, "spectral_quality_" + setting, pins, n + 4800)[-n:]
        residual[setting] = residual_db(x, RATE, tone_hz)
        freqs, db = spectrum_db(x, RATE)
        P.spectrum(ax, freqs, db, RATE, floor_db=-220, color=color,
                   label=f"Sound Quality {setting}: all but the tone lies {-residual[setting]:.0f} dB below it")
    ax.legend(loc="upper right")
    ax.set_title(f"A {tone_hz:g} Hz sine of amplitude 0.5 (Level 1 = 5, Pitch Mode Hz)")
    fig.tight_layout()
    P.save(fig, path)
    return (f"The noise floor of Sound Quality Normal (a 1024-step sine table) against High (8192 steps) under a "
            f"single harmonic: all that is not the tone lies {-residual['Normal']:.0f} dB below it in Normal and "
            f"{-residual['High']:.0f} dB below it in High. The setting is global: every spectral_osc8 in a project "
            f"uses the last one chosen.")
