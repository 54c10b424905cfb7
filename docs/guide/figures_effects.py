"""Pictures of the effects: vol_add's level curve in both modes, big_delay's impulse response
with feedback and damping, and line_drop's gain envelope with its phases marked."""
import numpy as np

from guide import plotting as P
from guide.modhost import one_module
from guide.signals import frequency_response_db

RATE = 48000


def level_curve(ctx, path):
    n = 2001
    fig, axes = P.figure(10, 3.4, 1, 2)
    for mode, color in (("Linear", P.INK), ("Analogue", P.ACCENT)):
        pins = {"Signal_In": 10, "Level: 10=100%": "ramp:-10:10", "Volume Mode": mode}
        out, _ = ctx.modhost.render("vol_add_curve_" + mode, one_module("vol_add", pins, "Out", samples=n))
        level = np.linspace(-10, 10, n)
        gain = out[:, 0]  # Signal_In is 1.0, so Out is the gain itself
        axes[0][0].plot(level, gain, color=color, label=mode)
        positive = level > 0.05
        axes[0][1].plot(level[positive], 20 * np.log10(np.abs(gain[positive])), color=color, label=mode)
    axes[0][0].set_xlabel("Level: 10=100% (panel)")
    axes[0][0].set_ylabel("gain (Out / Signal_In)")
    axes[0][0].legend()
    axes[0][0].set_title("Gain against the Level input")
    axes[0][1].set_xlabel("Level: 10=100% (panel)")
    axes[0][1].set_ylabel("dB")
    axes[0][1].set_title("The same in dB, positive levels")
    axes[0][1].legend()
    fig.tight_layout()
    P.save(fig, path)
    return ("The gain of Volume Adjust + Adder as its Level input sweeps from -10 to 10 (Signal_In held at "
            "10, Add 0). Linear multiplies by the level, so a negative level inverts the signal; Analogue "
            "multiplies by the level squared, so a negative level gives the same positive gain, and towards zero "
            "the gain falls by twice as many dB.")


def delay_impulse(ctx, path):
    seconds, delay_s, feedback = 0.6, 0.05, 7
    impulse = f"10@0,0@{1 / RATE:.10f}"
    fig, axes = P.figure(10, 5.6, 3, 2, gridspec_kw={"width_ratios": [1.4, 1]})
    for row, damping in enumerate((0, 4, 8)):
        pins = {"Active": "ON", "Audio_In": impulse, "Delay_Time": delay_s, "Fbk +/-10": feedback,
                "Damping 0-10": damping}
        out, _ = ctx.modhost.render(f"big_delay_impulse_{damping}",
                                    one_module("big_delay", pins, "Dly_Out", seconds=seconds))
        y = out[:, 0]
        t = np.arange(len(y)) / RATE
        ax = axes[row][0]
        ax.plot(t, y, color=P.INK)
        ax.set_xlim(0, seconds)
        ax.set_ylim(-0.3, 1.05)
        ax.set_title(f"Impulse response: Delay_Time {delay_s:g} s, Fbk {feedback:g}, Damping {damping:g}")
        ax.set_xlabel("s" if row == 2 else "")
        freqs, db = frequency_response_db(y, RATE)
        ax = axes[row][1]
        P.spectrum(ax, freqs, db, RATE, floor_db=-30)
        ax.set_ylim(-30, 15)
        ax.set_title("its frequency response")
        ax.set_xlabel("Hz" if row == 2 else "")
    fig.tight_layout()
    P.save(fig, path)
    return (f"One impulse into big_delay with a {delay_s * 1000:g} ms delay and feedback {feedback:g} (0.7 of each "
            f"echo goes round again). Without damping every echo is the impulse itself and the response is a "
            f"comb of equal teeth; damping low-passes the fed-back signal, so each echo comes back rounder and "
            f"the comb's teeth fall away at high frequencies.")


def drop_envelope(ctx, path):
    seconds = 4.2
    pins = {"In": 10, "Active Time(s)": 1, "Drop Out Time(s)": 0.6, "Drop Out Level (10=100%)": 2,
            "Fade Time(s)": 0.3}
    out, events = ctx.modhost.render("line_drop_envelope", one_module("line_drop", pins, "Out", seconds=seconds))
    y = out[:, 0]  # In is 1.0, so Out is the gain itself
    t = np.arange(len(y)) / RATE
    reports = [(e["t"] / RATE, e["status"]) for e in events
               if e.get("event") == "status" and e.get("pin") == "Out" and e["t"] > 0]
    starts = [0.0] + [s for s, status in reports if status == 2] + [seconds]
    fig, axes = P.figure(10, 5.6, 2, 1, gridspec_kw={"height_ratios": [1.6, 1]})
    ax = axes[0][0]
    for k, (a, b) in enumerate(zip(starts[:-1], starts[1:])):
        active = k % 2 == 0
        ax.axvspan(a, b, color=P.SECOND if active else P.MUTED, alpha=0.12, linewidth=0)
        ax.text((a + b) / 2, 1.08, "active" if active else "drop out", ha="center", fontsize=7,
                color=P.SECOND if active else P.MUTED)
    ax.plot(t, y, color=P.INK, linewidth=1.5)
    for s, status in reports:
        ax.plot([s], [y[min(int(round(s * RATE)), len(y) - 1)]], marker="v" if status == 1 else "^",
                color=P.ACCENT if status == 1 else P.SECOND, markersize=6, linestyle="none")
    ax.plot([], [], marker="v", color=P.ACCENT, linestyle="none", label="the module reports: static from here")
    ax.plot([], [], marker="^", color=P.SECOND, linestyle="none", label="the module reports: streaming from here")
    ax.set_xlim(0, seconds)
    ax.set_ylim(0, 1.15)
    ax.set_ylabel("gain")
    ax.set_title("Active Time 1 s, Drop Out Time 0.6 s, Drop Out Level 2 (20%), Fade Time 0.3 s")
    ax.legend(loc="lower right")

    # The defaults, for comparison: fades longer than the drop-out.
    default_seconds = 17.5
    out, _ = ctx.modhost.render("line_drop_defaults", one_module("line_drop", {"In": 10}, "Out",
                                                                 seconds=default_seconds))
    d = out[:, 0]
    dip = float(d[RATE:].min())  # past the first active phase's short fade from 0.99999
    ax = axes[1][0]
    ax.plot(np.arange(len(d)) / RATE, d, color=P.INK, linewidth=1.5)
    ax.set_xlim(0, default_seconds)
    ax.set_ylim(0, 1.15)
    ax.set_xlabel("s")
    ax.set_ylabel("gain")
    ax.set_title(f"The defaults (8 s, 0.5 s, 0, 10 s): the gain dips only to {dip:.3f}")
    fig.tight_layout()
    P.save(fig, path)
    return ("The gain of Line Drop over two cycles (Active Time 1 s, Drop Out Time 0.6 s, Drop Out Level 2 = 20%, "
            "Fade Time 0.3 s), drawn from a render with a steady input of 10. The phases are marked where the "
            "module itself reported them to the host: with a steady input it says when the output stops "
            "changing (the end of a fade) and when it starts again (the next phase), so the host can let it "
            f"rest in between. Below, the defaults over two cycles of 8.5 s: a fade of 10 s is cut short by the "
            f"drop-out of 0.5 s, so the gain only dips to {dip:.3f}, barely heard.")
