#!/usr/bin/python3
"""The render past 4 GiB, read back whole (`make test-long`: a minute or more, and some 12 GB
of disk in WORKDIR, removed at the end). The README's hour of multi_osc_out8's eight outputs
goes to a WAV of 5.5 GB, which must be RF64 (a plain WAV's sizes are 32-bit) and read back as
every one of its 172,800,000 frames: by Python's soundfile, frame for frame against the same
render written raw (.f32), and by modhost's own wav: input (libsndfile's C interface), whose
render of channel 8 through vol_add at unity must equal that channel.

    long_render.py MODHOST WORKDIR"""

import os
import shutil
import subprocess
import sys
import time

import numpy as np
import soundfile as sf

RATE = 48000
SECONDS = 3600
CHANNELS = 8
FRAMES = RATE * SECONDS
CHUNK = 1 << 20  # frames compared at a time: memory stays small


def render(modhost, *args):
    started = time.monotonic()
    r = subprocess.run([modhost, "render", *args], capture_output=True, text=True)
    if r.returncode != 0:
        raise RuntimeError(f"modhost render {' '.join(args)}: exit {r.returncode}: {r.stderr.strip()}")
    return time.monotonic() - started


def main():
    modhost, workdir = sys.argv[1], sys.argv[2]
    os.makedirs(workdir, exist_ok=True)
    wav, raw, channel = (os.path.join(workdir, n) for n in ("hour8.wav", "hour8.f32", "channel8.f32"))
    faults = []
    started = time.monotonic()
    try:
        took = render(modhost, "multi_osc_out8", "--pin", "Active=ON", "--seconds", str(SECONDS), "--out", wav)
        print(f"rendered {os.path.getsize(wav) / 1e9:.2f} GB to {wav} in {took:.1f} s")
        render(modhost, "multi_osc_out8", "--pin", "Active=ON", "--seconds", str(SECONDS), "--out", raw)
        info = sf.info(wav)
        print(f"soundfile reads {info.format} {info.subtype}, {info.channels} channels at {info.samplerate} Hz, "
              f"{info.frames} frames ({info.frames / info.samplerate:.1f} s)")
        if (info.format, info.subtype, info.channels, info.samplerate, info.frames) != \
                ("RF64", "FLOAT", CHANNELS, RATE, FRAMES):
            faults.append(f"the WAV reads as {info.format} {info.subtype}, {info.channels} channels, "
                          f"{info.samplerate} Hz, {info.frames} frames; wanted RF64 FLOAT, {CHANNELS}, {RATE}, {FRAMES}")
        if os.path.getsize(raw) != FRAMES * CHANNELS * 4:
            faults.append(f"the raw render holds {os.path.getsize(raw)} bytes")
        expected = np.memmap(raw, dtype="<f4", mode="r").reshape(-1, CHANNELS)
        compared = 0
        with sf.SoundFile(wav) as f:
            for block in f.blocks(blocksize=CHUNK, dtype="float32"):
                want = expected[compared:compared + len(block)]
                if not np.array_equal(block, want):
                    at = compared + int(np.argmax(np.any(block != want, axis=1)))
                    faults.append(f"soundfile: frame {at} differs from the raw render")
                    break
                compared += len(block)
        if compared != FRAMES and not faults:
            faults.append(f"soundfile read {compared} frames of {FRAMES}")
        print(f"soundfile: {compared} frames equal to the raw render's")
        # Channel 8 through modhost's own reader (libsndfile), and vol_add at its default unity level.
        render(modhost, "vol_add", "--pin", f"Signal_In=wav:{wav}:8", "--seconds", str(SECONDS), "--out", channel)
        read = np.memmap(channel, dtype="<f4", mode="r")
        if len(read) != FRAMES:
            faults.append(f"modhost's wav: input gave {len(read)} samples of {FRAMES}")
        else:
            for at in range(0, FRAMES, CHUNK):
                if not np.array_equal(read[at:at + CHUNK], expected[at:at + CHUNK, CHANNELS - 1]):
                    faults.append(f"modhost's wav: input differs from channel 8 from sample {at} on")
                    break
            else:
                print(f"modhost's wav: input: channel 8's {FRAMES} samples equal to the raw render's")
    except Exception as e:  # noqa: BLE001 - any failure is the test's failure
        faults.append(str(e))
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
    print(f"long render test took {time.monotonic() - started:.1f} s")
    for f in faults:
        print("FAIL " + f)
    print("ok" if not faults else f"{len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
