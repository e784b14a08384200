#!/usr/bin/env python3
"""Writes the dictionary fixtures of tests/data/dictionary/: a program folder with an Italian word file
for "C" whose words are out of order and of mixed case, and one for "D" whose name is in lower case.
Encoded as the program's encoded stream does it, with the default key byte 73.

    tests/tools/make_dictionary_fixtures.py
"""

import pathlib

KEY = 73
ROOT = pathlib.Path(__file__).resolve().parent.parent / "data" / "dictionary" / "Dizionari" / "Italiano"


def encode(words):
    text = b"".join(word.encode("cp1252") + b"\r\n" for word in words)
    return bytes((b + 2 * KEY) % 256 for b in text)


def main():
    ROOT.mkdir(parents=True, exist_ok=True)
    (ROOT / "ItC.lxd").write_bytes(encode(["cielo", "Cane", "cavallo"]))
    (ROOT / "itd.lxd").write_bytes(encode(["dado", "dente"]))


if __name__ == "__main__":
    main()
