#!/usr/bin/env python3
"""An independent model of the password generator's runs, written from the generator's description.

It replays a run of one set key and length over a sequence of random draws and writes the draws it
took (each as the count drawn from and the value) beside the password, so that a test can feed the
same draws to the product and expect the same text. Draws come from Python's seeded generator; the
cases are fixed, so the fixture is the same on every run of this script.

Usage: generator_model.py OUTPUT
"""
import random
import sys

# --- Tables ---------------------------------------------------------------------------------------
SPECIALS_AND_HIGH = bytes.fromhex(
    '7C 21 22 A3 24 25 26 2F 28 29 3D 3F 5E E9 2A E7 B0 A7 80 3B'
    '3A 5C 3E 2C 3C 2E 5F E8 2B 5B 5D 27 EC F2 E0 40 23 F9 2D 7E'
    'E2 E3 91 C5 A1 A2 A4 C9 CA A5 F4 A6 A8 A9 C4 AA AB F5 AC CD'
    'CE AD AE AF B1 B2 C2 B3 B4 B5 B6 B7 B8 C0 B9 BA BB BC BD BE'
    'BF C1 C3 C6 C8 CB CC CF D0 D1 D2 D3 FB D6 D7 D8 D9 DA DB DC'
    'DD DE DF E1 D4 D5 E4 E5 E6 FE FF EA EB ED EE EF F0 F1 F3 F6'
    'F7 F8 FA FC FD')
CHARS = b'1234567890' + bytes(range(ord('a'), ord('z') + 1)) + bytes(range(ord('A'), ord('Z') + 1)) + SPECIALS_AND_HIGH
assert len(CHARS) == 187 and len(set(CHARS)) == 187


def char_code(i):
    for last, offset in ((9, 1000), (35, 1002), (61, 1003), (101, 1004), (186, 1005)):
        if i <= last:
            return i + offset


KEYS = b'1234567890' + b'QWERTYUIOPASDFGHJKLZXCVBNM' + CHARS[62:186]
assert len(KEYS) == 160


def key_code(i):
    for last, offset in ((9, 3000), (25, 3002), (52, 3004), (159, 3006)):
        if i <= last:
            return i + offset


CODE_OF = {CHARS[i]: char_code(i) for i in range(187)}
KEY_CODE_OF = {KEYS[i]: key_code(i) for i in range(160)}

# set key: (shape, drawable ranges, draws per series, series, repeat target)
VARIANTS = {
    1: ('A', [(0, 9)], 10, 25, 10), 2: ('C', [(10, 35)], 26, 12, 26), 3: ('C', [(36, 61)], 26, 12, 26),
    4: ('C', [(62, 100)], 120, 2, 39), 5: ('B', [(101, 185)], 86, 1, 0),
    12: ('C', [(0, 35)], 36, 6, 36), 13: ('C', [(0, 9), (36, 61)], 36, 6, 36),
    14: ('C', [(0, 9), (62, 100)], 50, 2, 40), 15: ('C', [(0, 9), (101, 186)], 96, 1, 0),
    23: ('D', [(10, 61)], 52, 16, 26), 24: ('C', [(10, 35), (62, 100)], 66, 2, 0),
    25: ('C', [(10, 35), (101, 186)], 112, 1, 0), 34: ('C', [(36, 99)], 143, 1, 0),
    35: ('C', [(36, 61), (101, 186)], 112, 1, 0), 45: ('C', [(62, 186)], 125, 1, 0),
    123: ('D', [(0, 61)], 62, 6, 36), 124: ('C', [(0, 35), (62, 99)], 76, 4, 0),
    125: ('C', [(0, 35), (101, 186)], 122, 1, 0), 134: ('C', [(0, 9), (36, 99)], 75, 4, 0),
    135: ('C', [(0, 9), (36, 61), (101, 186)], 122, 1, 0), 145: ('C', [(0, 9), (62, 186)], 135, 1, 0),
    234: ('D', [(10, 100)], 92, 1, 0), 235: ('D', [(10, 61), (101, 185)], 138, 1, 0),
    245: ('C', [(10, 35), (62, 186)], 151, 1, 0), 345: ('C', [(36, 186)], 151, 1, 0),
    1234: ('D', [(0, 99)], 102, 1, 0), 1235: ('D', [(0, 61), (101, 186)], 148, 1, 0),
    1245: ('C', [(0, 35), (62, 186)], 161, 1, 0), 1345: ('C', [(0, 9), (36, 186)], 161, 1, 0),
    2345: ('D', [(10, 186)], 177, 1, 0), 12345: ('D', [(0, 186)], 187, 1, 0),
}
MAXIMUM = {1: 10, 2: 26, 3: 26, 23: 26, 12: 36, 13: 36, 123: 36, 4: 39}

DIG, LOW, CAP, SPE, SPT, HIG = (0, 9), (10, 35), (36, 61), (62, 100), (62, 101), (101, 186)
# set key: (longest length fixed up, [(class checked, form, position, draw count)])
FIXUPS = {
    12: (19, [(DIG, 'end', 1, 10)]), 13: (19, [(DIG, 'end', 1, 10)]), 14: (29, [(DIG, 'end', 1, 10)]),
    15: (34, [(DIG, 'end', 1, 10)]),
    23: (19, [(LOW, 'case', 0, 0), (CAP, 'case', 0, 0)]),
    24: (19, [(LOW, 'end', 1, 26)]), 25: (24, [(LOW, 'end', 1, 26)]),
    34: (29, [(CAP, 'end', 1, 26), (SPE, 'end', 2, 38)]), 35: (29, [(CAP, 'end', 1, 26), (HIG, 'end', 2, 85)]),
    45: (9, [(SPE, 'end', 1, 39)]),
    123: (29, [(DIG, 'last', 0, 10), (LOW, 'move', 0, 0), (CAP, 'move', 0, 0)]),
    124: (29, [(DIG, 'end', 1, 10), (LOW, 'end', 2, 26), (SPT, 'end', 4, 38)]),
    125: (30, [(DIG, 'end', 1, 10), (LOW, 'end', 4, 26)]), 134: (29, [(DIG, 'end', 1, 10), (CAP, 'end', 4, 26)]),
    135: (30, [(DIG, 'end', 1, 10), (CAP, 'end', 4, 26)]), 145: (29, [(DIG, 'end', 1, 10), (SPE, 'end', 2, 38)]),
    234: (29, [(LOW, 'end', 1, 26), (CAP, 'end', 2, 26)]), 235: (29, [(LOW, 'end', 1, 26), (CAP, 'end', 4, 26)]),
    245: (29, [(LOW, 'end', 1, 26), (SPT, 'end', 1, 38)]), 345: (29, [(CAP, 'end', 1, 26), (SPT, 'end', 4, 38)]),
    1234: (9, [(DIG, 'front', 1, 10), (CAP, 'front', 3, 26), (SPE, 'last', 0, 38)]),
    1235: (29, [(DIG, 'front', 1, 10), (LOW, 'front', 2, 26), (CAP, 'last', 0, 26)]),
    1245: (9, [(DIG, 'end', 1, 10), (LOW, 'end', 2, 26), (SPE, 'end', 3, 38)]),
    1345: (29, [(DIG, 'end', 1, 10), (CAP, 'end', 2, 26), (SPE, 'end', 3, 38)]),
    2345: (29, [(LOW, 'end', 1, 26), (CAP, 'end', 2, 26)]),
    12345: (24, [(DIG, 'end', 1, 10), (CAP, 'end', 2, 26), (SPE, 'end', 3, 38)]),
}


class Draws:
    """Hands out the draws of a fixed script first, then from a seeded generator; logs them."""

    def __init__(self, seed=0, script=()):
        self.rng = random.Random(seed)
        self.script = list(script)
        self.log = []

    def __call__(self, n):
        v = self.script.pop(0) if self.script else self.rng.randrange(n)
        assert 0 <= v < n
        self.log.append((n, v))
        return v


def lower_ascii(b):
    return b + 32 if 65 <= b <= 90 else b


def upper_ascii(b):
    return b - 32 if 97 <= b <= 122 else b


def same_without_case(a, b):
    return bytes([a]).decode('cp1252').lower() == bytes([b]).decode('cp1252').lower()


def sequence_filter(items, keep_leading):
    """items: list of (code, byte)."""
    kept, aside = [], []
    close = lambda x, y: abs(x[0] - y[0]) < 2
    for i in range(1, len(items)):
        if i == 1 and (keep_leading or not close(items[0], items[1])):
            kept.append(items[0])
        if close(items[i], items[i - 1]) or (kept and close(items[i], kept[-1])):
            aside.append(items[i])
        else:
            kept.append(items[i])
    for item in aside:
        if not kept or not close(item, kept[-1]):
            kept.append(item)
    return kept


def attempt(key, draw):
    shape, ranges, per, series, _ = VARIANTS[key]
    pool = [i for lo, hi in ranges for i in range(lo, hi + 1)]
    drawn = [pool[draw(len(pool))] for _ in range(per * series)]
    distinct = []
    for i in drawn:
        if i not in distinct:
            distinct.append(i)
    items = [(char_code(i), CHARS[i]) for i in distinct]
    if shape == 'B':
        return bytes(c for _, c in items)
    kept = sequence_filter(items, True)
    if shape == 'A':
        return bytes(c for _, c in kept)
    if shape == 'D':
        chars = []
        for _, c in kept:
            if not any(same_without_case(c, d) for d in chars):
                chars.append(c)
        kept = sequence_filter([(CODE_OF[lower_ascii(c)], c) for c in chars], False)
    coded = [(KEY_CODE_OF[upper_ascii(c)], c) for _, c in kept if upper_ascii(c) in KEY_CODE_OF]
    return bytes(c for _, c in sequence_filter(coded, False))


def in_class(b, rng):
    return rng[0] <= CHARS.index(b) <= rng[1]


def fix_up(key, pw, draw):
    _, repairs = FIXUPS[key]
    missing = [not any(in_class(b, checked) for b in pw) for checked, _, _, _ in repairs]
    pw = bytearray(pw)
    for (checked, form, pos, n), absent in zip(repairs, missing):
        if not absent:
            continue
        if form in ('end', 'front', 'last'):
            new = CHARS[checked[0] + draw(n)]
            del pw[len(pw) - 1 if form == 'last' else pos - 1]
            if form == 'front':
                pw.insert(0, new)
            else:
                pw.append(new)
        elif form == 'case':
            pw[0] = lower_ascii(pw[0]) if checked == LOW else upper_ascii(pw[0])
        else:  # move: the first letter of the other case goes to the end in the missing case
            other = CAP if checked == LOW else LOW
            for i, b in enumerate(pw):
                if in_class(b, other):
                    del pw[i]
                    pw.append(lower_ascii(b) if checked == LOW else upper_ascii(b))
                    break
    return bytes(pw)


def run(key, length, draw):
    target = VARIANTS[key][4]
    while True:
        final = attempt(key, draw)
        if len(final) >= target:
            break
    pw = final[:length]
    if key in FIXUPS and len(pw) == length and 5 <= length <= FIXUPS[key][0]:
        pw = fix_up(key, pw, draw)
    return pw


def cases():
    # The two scripted runs of the digits and the small letters.
    yield 1, 10, [0, 2, 4, 6, 8, 1, 3, 5, 7, 9] + [0] * 240
    yield 1, 5, [0, 2, 4, 6, 8, 1, 3, 5, 7, 9] + [0] * 240
    failing = list(range(26)) + [0] * 286
    # Second attempt: the letters in keyboard order spaced apart, then a fixed filler.
    yield 2, 26, failing + [(7 * i) % 26 for i in range(26)] + [(5 * i + 3) % 26 for i in range(286)]
    # Every draw in order, with and without the fix-up.
    yield 12345, 24, list(range(187))
    yield 12345, 40, list(range(187))
    yield 1234, 9, list(range(100))
    seed = 1
    for key in sorted(VARIANTS):
        top = MAXIMUM.get(key, 40)
        # The shortest, the longest, and either side of the fix-up range's end.
        lengths = sorted({5, FIXUPS[key][0], FIXUPS[key][0] + 1} if key in FIXUPS else {5, top})
        for length in lengths:
            yield key, length, seed
            seed += 1


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    lines = ['# set key, length, expected password (hex), then the draws: count:value,value,... for a run of',
             '# draws from one count']
    for key, length, source in cases():
        draw = Draws(script=source) if isinstance(source, list) else Draws(seed=source)
        pw = run(key, length, draw)
        assert not draw.script, (key, length, 'script not used up')
        groups = []
        for n, v in draw.log:
            if groups and groups[-1][0] == n:
                groups[-1][1].append(v)
            else:
                groups.append((n, [v]))
        draws = ' '.join('%d:%s' % (n, ','.join(map(str, vs))) for n, vs in groups)
        lines.append('%d %d %s %s' % (key, length, pw.hex() or '-', draws))
    with open(sys.argv[1], 'w', encoding='ascii', newline='\n') as f:
        f.write('\n'.join(lines) + '\n')
    return 0


if __name__ == '__main__':
    sys.exit(main())
