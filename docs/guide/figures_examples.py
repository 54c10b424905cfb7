"""One picture per example patch, drawn from its render by `make demo`: the envelope of every
output over the whole render, a spectrogram of the first output, and a few cycles of it."""
import matplotlib.mlab as mlab
import numpy as np
import soundfile

from guide import plotting as P
from guide.failure import GuideError
from guide.signals import envelope

COLORS = [P.INK, P.ACCENT, P.SECOND, P.MUTED]


def read_render(path):
    try:
        samples, rate = soundfile.read(path, dtype="float32", always_2d=True)
    except (RuntimeError, soundfile.LibsndfileError) as e:
        raise GuideError(f"cannot read the render {path}: {e}")
    if samples.shape[0] == 0:
        raise GuideError(f"the render {path} holds no samples")
    return samples, rate


def example(render_path, outputs, path):
    samples, rate = read_render(render_path)
    seconds = samples.shape[0] / rate
    fig = P.plt.figure(figsize=(10, 5.6))
    grid = fig.add_gridspec(2, 3, height_ratios=[1, 1.6])
    env = fig.add_subplot(grid[0, :2])
    zoom = fig.add_subplot(grid[0, 2])
    sgram = fig.add_subplot(grid[1, :])
    for c in range(samples.shape[1]):
        at, lo, hi = envelope(samples[:, c], 800)
        env.fill_between(at / rate, lo, hi, color=COLORS[c % len(COLORS)], alpha=0.6 if c == 0 else 0.45,
                         linewidth=0, label=outputs[c] if c < len(outputs) else f"channel {c + 1}")
    env.set_xlim(0, seconds)
    env.set_xlabel("s")
    env.set_title("envelope over the whole render")
    if samples.shape[1] > 1:
        env.legend(loc="upper right")
    middle = samples.shape[0] // 2
    window = samples[middle:middle + int(rate * 0.03), 0]
    P.waveform(zoom, window, rate, title=f"30 ms from {middle / rate:.1f} s ({outputs[0]})")
    pxx, freqs, times = mlab.specgram(samples[:, 0].astype(np.float64), NFFT=2048, Fs=rate, noverlap=1024,
                                      window=np.hanning(2048))
    db = 10 * np.log10(np.maximum(pxx, 1e-20))
    keep = freqs >= 20
    # 90 dB of range below the loudest cell, or less where the render is noise-like throughout.
    top = db[keep].max()
    bottom = max(top - 90, np.percentile(db[keep], 2))
    mesh = sgram.pcolormesh(times, freqs[keep], db[keep], shading="auto", cmap="magma", vmin=bottom, vmax=top,
                           rasterized=True)
    sgram.set_yscale("log")
    sgram.set_ylim(20, rate / 2)
    sgram.set_xlim(0, seconds)
    sgram.set_xlabel("s")
    sgram.set_ylabel("Hz")
    sgram.set_title(f"spectrogram of {outputs[0]}")
    sgram.grid(False)
    bar = fig.colorbar(mesh, ax=sgram, pad=0.01)
    bar.set_label("dB (relative)", fontsize=7)
    fig.tight_layout()
    P.save(fig, path)
