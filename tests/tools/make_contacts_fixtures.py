#!/usr/bin/env python3
"""Writes the contacts-file fixtures of tests/data/contacts/, each the text of a contacts file encoded as
the program's encoded stream does it (every byte plus twice the key byte, modulo 256; default key 73).

    tests/tools/make_contacts_fixtures.py
"""

import pathlib

KEY = 73
ROOT = pathlib.Path(__file__).resolve().parent.parent / "data" / "contacts"


def encode(text):
    return bytes((b + 2 * KEY) % 256 for b in text.encode("cp1252"))


def contact(name, icon, *addresses):
    padded = list(addresses) + [""] * (3 - len(addresses))
    return name + "\r\n@" + str(icon) + "\r\n" + "".join("\t" + a + "\r\n" for a in padded)


FIXTURES = {
    # One contact with only a first address, as a save writes it.
    "rossi-mario.lxd": contact("ROSSI MARIO", 0, "mario@rossi.it"),
    # Two contacts: the other one as "@95", the one saved last as "@0".
    "two-contacts.lxd": contact("BIANCHI ANNA", 95, "anna@bianchi.it", "a.bianchi@lavoro.it")
    + contact("ROSSI MARIO", 0, "mario@rossi.it"),
    # Address and icon lines before the first name, then a contact.
    "address-first.lxd": "\tstray@nowhere.it\r\n@7\r\n" + contact("VERDI LUCA", 0, "luca@verdi.it"),
    # An icon line that is no number, a trimmed address, a fourth address and an empty line.
    "odd-lines.lxd": "NERI PIA\r\n@x\r\n\t  pia@neri.it \r\n\r\n\tdue@neri.it\r\n\ttre@neri.it\r\n\tquattro@neri.it\r\n",
    # Lines ended by CR alone and by LF alone.
    "cr-only.lxd": contact("GIALLI ADA", 0, "ada@gialli.it").replace("\r\n", "\r"),
    "lf-only.lxd": contact("GIALLI ADA", 0, "ada@gialli.it").replace("\r\n", "\n"),
}


def main():
    ROOT.mkdir(parents=True, exist_ok=True)
    for name, text in FIXTURES.items():
        (ROOT / name).write_bytes(encode(text))


if __name__ == "__main__":
    main()
