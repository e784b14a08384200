#!/usr/bin/env python3
"""Writes the tips file fixtures of tests/data/tips/.

- tips-out-of-order.ini: keys that are not in numeric order ("5", "2", "9", "0"), a repeated key "2"
  (a profile reader gives it the value of its first line), a comment, and the position section
  before the tips, CR LF lines;
- tips-8bit-lf.ini: Windows-1252 letters (e grave, euro sign, the undefined byte 0x81), LF line ends,
  blanks around names and values and an extra section, so that a write-back can be checked byte for
  byte;
- tips-truncated.ini: a file cut in the middle of its fourth tip, with no position section and no
  final line end;
- tips-empty-section.ini: a "[Tips]" section without keys and a stored position of 3.

Run from anywhere: python3 tests/tools/make_tips_fixtures.py
"""

from pathlib import Path

OUT = Path(__file__).resolve().parent.parent / "data" / "tips"


def crlf(lines):
    return "".join(line + "\r\n" for line in lines).encode("cp1252")


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    (OUT / "tips-out-of-order.ini").write_bytes(crlf([
        "[TipIndex]",
        "TipIndex=0",
        "[Tips]",
        "5=Suggerimento cinque",
        "; una nota che non e' un suggerimento",
        "2=Suggerimento due",
        "9=Suggerimento nove",
        "2=Seconda riga della chiave due",
        "0=Suggerimento zero",
    ]))

    text = ("[Tips]\n"
            " 0 = Primo suggerimento, con la lettera \u00e8 \n"
            "1=Costa 5 \u20ac al mese\n"
            "2=Byte non definito \x81 fine\n"
            "\n"
            "[Altro]\n"
            "TipIndex=77\n"
            "[TipIndex]\n"
            "  TipIndex = 0  \n"
            "Dopo=resta\n")
    # 0x81 has no cp1252 character: write the byte itself.
    (OUT / "tips-8bit-lf.ini").write_bytes(text.replace("\x81", "").encode("cp1252")
                                           .replace(b"definito  fine", b"definito \x81 fine"))

    truncated = crlf([
        "[Tips]",
        "0=Suggerimento zero",
        "1=Suggerimento uno",
        "2=Suggerimento due",
        "3=Suggerimento tre che continua a lungo",
    ])
    (OUT / "tips-truncated.ini").write_bytes(truncated[:truncated.rindex(b"continua") + 4])

    (OUT / "tips-empty-section.ini").write_bytes(crlf(["[Tips]", "[TipIndex]", "TipIndex=3"]))


if __name__ == "__main__":
    main()
