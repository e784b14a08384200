#!/usr/bin/env python3
"""Writes the generator's analysis list export of two scripted runs of set key 1.

The passwords come from the independent model of the runs (generator_model.py) fed the same draws
as the window test; each row is the password followed by its set key, CR LF, its number of
characters, CR LF and an empty line.

Usage: make_analysis_export.py OUTPUT
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import generator_model  # noqa: E402

# (set key, length, draws), in the order of the rows.
RUNS = [
    (1, 10, [0, 2, 4, 6, 8, 1, 3, 5, 7, 9] + [0] * 240),
    (1, 5, [9, 7, 5, 3, 1, 8, 6, 4, 2, 0] + [0] * 240),
]


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    out = b''
    for key, length, script in RUNS:
        draw = generator_model.Draws(script=list(script))
        pw = generator_model.run(key, length, draw)
        assert not draw.script, 'script not used up'
        out += pw + str(key).encode() + b'\r\n' + str(len(pw)).encode() + b'\r\n\r\n'
    with open(sys.argv[1], 'wb') as f:
        f.write(out)
    return 0


if __name__ == '__main__':
    sys.exit(main())
