#!/usr/bin/env python3
"""Writes the sound-folder fixture of tests/data/sounds/: two short silent WAV files whose extensions
differ in case, and a text file that is not a sound.

    tests/tools/make_sound_fixtures.py
"""

import pathlib
import struct

ROOT = pathlib.Path(__file__).resolve().parent.parent / "data" / "sounds"


def silent_wav(samples=8):
    data = b"\x00\x00" * samples
    fmt = struct.pack("<HHIIHH", 1, 1, 8000, 16000, 2, 16)
    return (b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + len(data)) + b"WAVE" + b"fmt " +
            struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data)


def main():
    ROOT.mkdir(parents=True, exist_ok=True)
    (ROOT / "a.wav").write_bytes(silent_wav())
    (ROOT / "B.WAV").write_bytes(silent_wav())
    (ROOT / "c.txt").write_bytes(b"not a sound\n")


if __name__ == "__main__":
    main()
