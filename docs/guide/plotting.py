"""The guide's figure style on matplotlib (Agg, no display), and the axes it repeats."""
import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
from matplotlib import transforms  # noqa: E402
import numpy as np  # noqa: E402

from guide.failure import GuideError  # noqa: E402

plt.rcParams.update({
    "figure.dpi": 100,
    "savefig.dpi": 100,
    "font.size": 9,
    "axes.titlesize": 9,
    "axes.titlepad": 11,
    "axes.labelsize": 8,
    "xtick.labelsize": 7,
    "ytick.labelsize": 7,
    "legend.fontsize": 7,
    "axes.grid": True,
    "grid.alpha": 0.3,
    "axes.spines.top": False,
    "axes.spines.right": False,
    "lines.linewidth": 1.0,
})

INK = "#1f4e79"
ACCENT = "#c0392b"
MUTED = "#7f8c8d"
SECOND = "#27ae60"


def figure(width, height, rows=1, cols=1, **kw):
    fig, axes = plt.subplots(rows, cols, figsize=(width, height), squeeze=False, **kw)
    return fig, axes


def save(fig, path):
    fig.savefig(path, format="png", metadata={"Software": None})
    plt.close(fig)


def waveform(ax, samples, rate, title=None, color=INK):
    t_ms = np.arange(len(samples)) * 1000.0 / rate
    ax.plot(t_ms, samples, color=color)
    ax.set_xlim(0, t_ms[-1])
    ax.set_xlabel("ms")
    if title:
        ax.set_title(title)


def spectrum(ax, freqs, db, rate, f0=None, harmonics=0, limit_hz=None, floor_db=-140, label=None, color=INK):
    """dB against log frequency; harmonic k of f0 marked on a top axis (k = 1 .. harmonics) and
    the frequency limit drawn as a dashed line."""
    keep = freqs >= 10
    f, d = log_decimate(freqs[keep], db[keep])
    ax.semilogx(f, d, color=color, label=label, linewidth=0.8)
    ax.set_xlim(20, rate / 2)
    ax.set_ylim(floor_db, 5)
    ax.set_xlabel("Hz")
    ax.set_ylabel("dB")
    if limit_hz:
        ax.axvline(limit_hz, color=ACCENT, linestyle="--", linewidth=1)
        ax.text(limit_hz, floor_db + 8, f" limit {limit_hz:g} Hz", color=ACCENT, fontsize=7,
                rotation=90, va="bottom", ha="right")
    if f0 and harmonics:
        # Numbered ticks along the top edge (cheaper to lay out than a second axis).
        top = transforms.blended_transform_factory(ax.transData, ax.transAxes)
        marks = [k for k in harmonic_marks(harmonics) if 20 <= k * f0 < rate / 2]
        ax.vlines([k * f0 for k in marks], 0.96, 1.0, transform=top, color=MUTED, linewidth=0.8)
        for k in marks:
            ax.text(k * f0, 1.01, str(k), transform=top, ha="center", va="bottom", fontsize=6, color=MUTED)
        ax.text(0.0, 1.01, "harmonic ", transform=ax.transAxes, ha="right", va="bottom", fontsize=6, color=MUTED)


def log_decimate(freqs, db, bins=1500):
    """A long spectrum cut to the lowest and highest point of each of `bins` log-spaced
    stretches, in their order: the same picture on a log axis at a fraction of the points."""
    if len(freqs) <= 2 * bins:
        return freqs, db
    edges = np.searchsorted(freqs, np.geomspace(freqs[0], freqs[-1], bins + 1))
    keep = []
    for a, b in zip(edges[:-1], edges[1:]):
        if b - a <= 2:
            keep.extend(range(a, b))
        elif b > a:
            lo, hi = a + int(np.argmin(db[a:b])), a + int(np.argmax(db[a:b]))
            keep.extend(sorted({lo, hi}))
    keep = np.unique(np.array(keep + [len(freqs) - 1]))
    return freqs[keep], db[keep]


def harmonic_marks(count):
    """Harmonic numbers to label: every one up to 8, then powers of two (and the last)."""
    if count <= 8:
        return list(range(1, count + 1))
    marks, k = list(range(1, 5)), 8
    while k <= count:
        marks.append(k)
        k *= 2
    if marks[-1] != count:
        marks.append(count)
    return marks


def require(condition, what):
    if not condition:
        raise GuideError(what)
