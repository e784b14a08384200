#!/usr/bin/env python3
"""Writes the recent-card fixtures of tests/data/recent/.

Each recent-*.ini is the options template of tests/data/options/Tarvonel-template.ini with lines
101 to 117 set as named below and one backup archive path on line 118, in Windows-1252 with CR LF
after every line. "@CARDS@" stands for the folder of the card files; the tests put the folder of
their copy of cards/ in its place before loading.

cards/ holds the card files the slots name. Only their existence matters to the recent-card list,
so they are empty; "Perduta.ovn" is named by some slots and is deliberately absent.

Run from anywhere: python3 tests/tools/make_recent_fixtures.py
"""

from pathlib import Path

HERE = Path(__file__).resolve().parent
DATA = HERE.parent / "data"
OUT = DATA / "recent"

RESERVED = "Reserved"
BACKUP_PATH = "/home/utente/Backup/Schede 2026.zip"

CARDS = ["Alfa", "Beta", "Gamma", "Delta", "Epsilon", "Zeta", "Eta", "Theta", "Iota", "Kappa", "Lambda",
         "Mu", "Nu", "Xi", "Omicron", "Pi", "Banca", "Lavoro", "Soci & Amici", "Societ\u00e0"]


def slot(count, name):
    return "%s @CARDS@/%s.ovn" % (count, name)


def counter(count):
    return "%s TarvonelRecentListCount" % count


# name: (slots from line 101, line 116, line 117)
FIXTURES = {
    "recent-template.ini": ([], RESERVED, RESERVED),
    "recent-by-count.ini": (
        [slot("03", "Alfa"), slot("07", "Beta"), slot("05", "Gamma")], slot("00", "Alfa"), counter("05")),
    "recent-last-unlisted.ini": (
        [slot("03", "Alfa"), slot("07", "Beta"), slot("05", "Gamma")], slot("00", "Delta"), counter("05")),
    "recent-counter-14.ini": (
        [slot("09", "Alfa"), slot("02", "Beta"), slot("10", "Gamma"), slot("04", "Delta"), slot("07", "Epsilon"),
         slot("01", "Zeta"), slot("05", "Eta")], slot("00", "Beta"), counter("14")),
    "recent-counter-100.ini": ([slot("02", "Alfa"), slot("06", "Beta")], slot("00", "Alfa"), counter("100")),
    "recent-dead-slot.ini": ([slot("03", "Perduta"), slot("02", "Banca")], slot("00", "Banca"), counter("03")),
    "recent-listed.ini": ([slot("04", "Banca"), slot("02", "Lavoro")], slot("00", "Lavoro"), counter("06")),
    "recent-full.ini": (
        [slot(c, n) for c, n in [("05", "Alfa"), ("03", "Beta"), ("08", "Gamma"), ("02", "Delta"),
                                 ("06", "Epsilon"), ("04", "Zeta"), ("09", "Eta"), ("01", "Theta"),
                                 ("07", "Iota"), ("03", "Kappa"), ("02", "Lambda"), ("05", "Mu"), ("04", "Nu"),
                                 ("06", "Xi"), ("02", "Omicron")]],
        slot("00", "Alfa"), counter("09")),
    "recent-reserved-counter.ini": ([slot("02", "Alfa"), slot("05", "Perduta"), slot("03", "Beta")], RESERVED,
                                    RESERVED),
    "recent-bad-count.ini": ([slot("xx", "Alfa"), slot("03", "Beta")], slot("00", "Beta"), counter("03")),
    "recent-duplicate-case.ini": (
        [slot("05", "Banca"), "02 @CARDS@/BANCA.OVN", slot("03", "Lavoro")], RESERVED, counter("03")),
}


def template_lines():
    data = (DATA / "options" / "Tarvonel-template.ini").read_bytes()
    assert data.endswith(b"\r\n")
    lines = data[:-2].split(b"\r\n")
    assert len(lines) == 118 and all(line == b"Reserved" for line in lines[101:118])
    return lines


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    base = template_lines()
    for name, (slots, last, count) in FIXTURES.items():
        assert len(slots) <= 15
        recent = slots + [RESERVED] * (15 - len(slots)) + [last, count]
        lines = base[:101] + [text.encode("cp1252") for text in recent] + [BACKUP_PATH.encode("cp1252")]
        (OUT / name).write_bytes(b"".join(line + b"\r\n" for line in lines))
    cards = OUT / "cards"
    cards.mkdir(exist_ok=True)
    for card in CARDS:
        (cards / (card + ".ovn")).write_bytes(b"")


if __name__ == "__main__":
    main()
