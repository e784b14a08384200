#!/usr/bin/env python3
"""Writes the personal-alphabet generation fixtures of tests/data/alphabet/.

Each file is one generation with scripted draws, worked out here from the written rules and not
from the program:

- the substitute pool is one empty entry, the characters 0x21 to 0x7E, then 0xA1 to 0xFE (Latin-1,
  which Windows-1252 agrees with there); pool cell (column c, row r) of the 21 x 9 grid is entry
  9 * c + r;
- the cells are drawn in this order: for each letter column the upper-case cell, then the
  lower-case cell, then the ten digit cells; each draw is a column (0..20), then a row (0..8);
- every cell whose value occurs twice or more among the 62 drawn values is emptied;
- the remaining list is the pool, in order, without the values drawn;
- a counter starts at 62 and goes up by one per cell visited (upper-case, lower-case, digits); an
  empty cell takes the remaining entry at the counter's new value.

File format, UTF-8, LF line ends: a line "draws" followed by the 124 scripted draws separated by
blanks, then the 62 alphabet lines as they are written back (the plain character followed by its
substitute).

- all-draws-zero.txt: every draw 0, so every cell draws the empty entry: every cell is refilled,
  from the remaining entries 63 to 124 of a list that lacks only the empty entry;
- all-draws-three.txt: every draw 3 (entry 30, ">"): every cell is refilled from a list that still
  begins with the empty entry and lacks ">";
- one-empty-draw.txt: 61 distinct entries and the empty entry for the lower-case b cell: only that
  cell is refilled;
- one-value-twice.txt: 61 distinct entries, the value of the lower-case c cell drawn again for the
  digit 4 cell: both cells are refilled, nothing else changes.

Run from anywhere: python3 tests/tools/make_alphabet_fixtures.py
"""

import string
from pathlib import Path

OUT = Path(__file__).resolve().parent.parent / "data" / "alphabet"

POOL = [""] + [chr(c) for c in range(0x21, 0x7F)] + [chr(c) for c in range(0xA1, 0xFF)]
assert len(POOL) == 189 and len(set(POOL)) == 189

PLAIN = string.ascii_uppercase + string.ascii_lowercase + string.digits

# Drawing order of the cells: index into PLAIN.
DRAW_ORDER = [cell for column in range(26) for cell in (column, 26 + column)] + list(range(52, 62))


def generate(entries_in_draw_order):
    cells = [None] * 62
    for cell, entry in zip(DRAW_ORDER, entries_in_draw_order):
        cells[cell] = POOL[entry]
    drawn = [cells[cell] for cell in DRAW_ORDER]
    cells = ["" if drawn.count(value) >= 2 else value for value in cells]
    remaining = [entry for entry in POOL if entry not in drawn]
    counter = 62
    for cell in range(62):
        counter += 1
        if cells[cell] == "":
            cells[cell] = remaining[counter]
    assert all(cells) and len(set(cells)) == 62
    return [PLAIN[i] + cells[i] for i in range(62)]


def draws_of(entries):
    out = []
    for entry in entries:
        out += [entry // 9, entry % 9]
    return out


def write(name, entries):
    lines = ["draws " + " ".join(str(d) for d in draws_of(entries))] + generate(entries)
    (OUT / name).write_bytes(("\n".join(lines) + "\n").encode("utf-8"))


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    write("all-draws-zero.txt", [0] * 62)
    write("all-draws-three.txt", [30] * 62)

    distinct = list(range(1, 63))
    lower_b = DRAW_ORDER.index(27)
    one_empty = list(distinct)
    one_empty[lower_b] = 0
    write("one-empty-draw.txt", one_empty)

    one_twice = list(distinct)
    one_twice[DRAW_ORDER.index(56)] = one_twice[DRAW_ORDER.index(28)]
    write("one-value-twice.txt", one_twice)


if __name__ == "__main__":
    main()
