"""Measurements on rendered samples, all with numpy: spectra, pitch tracks, envelopes."""
import numpy as np

OCT_ZERO_HZ = 13.75  # the pitch of 0 V in "Oct" mode (one volt per octave)


def oct_hz(volts):
    """The frequency of a panel pitch in "Oct" mode."""
    return OCT_ZERO_HZ * 2.0 ** volts


def spectrum_db(x, rate, beta=20.0):
    """Amplitude spectrum in dB: a sine of amplitude A (sample value) reads 20 log10 A.
    The Kaiser window (beta 20) keeps leakage below about -150 dB, under the noise floors shown."""
    x = np.asarray(x, dtype=np.float64)
    w = np.kaiser(len(x), beta)
    mag = np.abs(np.fft.rfft(x * w)) * 2.0 / np.sum(w)
    freqs = np.fft.rfftfreq(len(x), 1.0 / rate)
    return freqs, 20.0 * np.log10(np.maximum(mag, 1e-12))


def frequency_response_db(h, rate):
    """The magnitude response of an impulse response h (no window: h is the whole response)."""
    mag = np.abs(np.fft.rfft(np.asarray(h, dtype=np.float64)))
    return np.fft.rfftfreq(len(h), 1.0 / rate), 20.0 * np.log10(np.maximum(mag, 1e-12))


def residual_db(x, rate, tone_hz, guard_hz=100.0):
    """Everything but one tone, in dB below that tone: the energy of the Kaiser-windowed
    spectrum outside tone_hz +- guard_hz against the energy inside it."""
    x = np.asarray(x, dtype=np.float64)
    power = np.abs(np.fft.rfft(x * np.kaiser(len(x), 20.0))) ** 2
    freqs = np.fft.rfftfreq(len(x), 1.0 / rate)
    near = np.abs(freqs - tone_hz) <= guard_hz
    return 10.0 * np.log10(power[~near].sum() / power[near].sum())


def rising_crossings(x):
    """Sample positions (with linear interpolation) where x crosses zero upwards."""
    x = np.asarray(x, dtype=np.float64)
    i = np.nonzero((x[:-1] <= 0.0) & (x[1:] > 0.0))[0]
    return i + x[i] / (x[i] - x[i + 1])


def pitch_track(x, rate, window_s):
    """Frequency in Hz over time, from the mean period between rising zero crossings in each
    window: returns (window centres in seconds, frequencies)."""
    crossings = rising_crossings(x) / rate
    edges = np.arange(0.0, len(x) / rate + window_s, window_s)
    centres, freqs = [], []
    for a, b in zip(edges[:-1], edges[1:]):
        c = crossings[(crossings >= a) & (crossings < b)]
        if len(c) >= 2:
            centres.append(0.5 * (c[0] + c[-1]))
            freqs.append((len(c) - 1) / (c[-1] - c[0]))
    return np.array(centres), np.array(freqs)


def envelope(x, points):
    """Minimum and maximum of x in `points` equal stretches: (times as fractions, lows, highs)."""
    x = np.asarray(x)
    n = max(1, len(x) // points)
    usable = (len(x) // n) * n
    chunks = x[:usable].reshape(-1, n)
    return (np.arange(chunks.shape[0]) + 0.5) * n, chunks.min(axis=1), chunks.max(axis=1)
