#!/usr/bin/env python3
"""Writes the language pack fixtures of tests/data/lang/.

A pack is one text a line, Windows-1252, stored through the encoded file stream: every byte b
is kept as (b + 2 * key) mod 256, with no header. The key is the default of
TARVONEL_ENCODED_STREAM_KEY in cmake/Settings.cmake unless --key is given.

Relabel.pkg (670 lines): line n reads "L<n> è", except line 113, which is empty, and the shortcut
lines 655 to 667, which hold valid shortcut texts; line 668 is left as a text that is no
shortcut. Lines end alternately in CR LF, LF and CR; the last one has no terminator.
Short669.pkg: the first 669 lines of the same pack.
Markup.pkg (670 lines): line n reads "L<n>", except the lines in MARKUP, which hold text that Qt
would take for rich text: tool tips must show them as they stand.
"""

import argparse
import pathlib
import re

ROOT = pathlib.Path(__file__).resolve().parents[2]

SHORTCUTS = {
    655: "Shift+Ctrl+F3",
    656: "ctrl+alt+del",
    657: "Alt+Space",
    658: "F12",
    659: "Ctrl+Shift+Alt+PgDn",
    660: "Ctrl+9",
    661: "Ctrl+Enter",
    662: "Shift+Ins",
    663: "Ctrl+Q",
    664: "Alt+BkSp",
    665: "Ctrl+Esc",
    666: "Alt+Home",
    667: "Ctrl+F1",
}
EMPTY_LINE = 113
MARKUP = {
    59: "<b>x</b>",
    60: "<i>a  b</i> & c|<u>z</u>",
    122: "<b>Esc</b>",
    240: "<i>Invio</i>",
    350: "<u>verifica</u>",
}


def default_key():
    text = (ROOT / "cmake" / "Settings.cmake").read_text()
    return int(re.search(r'TARVONEL_ENCODED_STREAM_KEY\s+"(\d+)"', text).group(1))


def pack_lines(count):
    lines = []
    for n in range(count):
        if n == EMPTY_LINE:
            lines.append("")
        elif n in SHORTCUTS:
            lines.append(SHORTCUTS[n])
        else:
            lines.append(f"L{n} è")
    return lines


def join(lines):
    terminators = ["\r\n", "\n", "\r"]
    out = []
    for n, line in enumerate(lines):
        out.append(line)
        if n != len(lines) - 1:
            out.append(terminators[n % 3])
    return "".join(out).encode("cp1252")


def split(data):
    # The reader's rule: a line ends at CR LF, at a lone CR or at a lone LF.
    return re.split(rb"\r\n|\r|\n", data)


def encode(data, key):
    shift = (2 * key) % 256
    return bytes((b + shift) % 256 for b in data)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--key", type=int, default=None)
    parser.add_argument("--out", type=pathlib.Path, default=ROOT / "tests" / "data" / "lang")
    args = parser.parse_args()
    key = default_key() if args.key is None else args.key

    args.out.mkdir(parents=True, exist_ok=True)
    for name, count in (("Relabel.pkg", 670), ("Short669.pkg", 669)):
        plain = join(pack_lines(count))
        assert len(split(plain)) == count, name
        (args.out / name).write_bytes(encode(plain, key))
    markup = join([MARKUP.get(n, f"L{n}") for n in range(670)])
    assert len(split(markup)) == 670
    (args.out / "Markup.pkg").write_bytes(encode(markup, key))


if __name__ == "__main__":
    main()
