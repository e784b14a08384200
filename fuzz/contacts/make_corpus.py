#!/usr/bin/env python3
"""Writes the seed corpus of the contacts-file fuzz target into fuzz/contacts/corpus/.

The corpus holds the contacts files of the test data and damaged ones made here. The encoded-stream
key byte is read from a configured build folder's cache when one is named (default 73).

    fuzz/contacts/make_corpus.py [--build-dir build/test]
"""

import argparse
import pathlib
import sys

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent))
from seed_corpus import encoded_stream_key, encoder, write  # noqa: E402

CORPUS = HERE / "corpus"
TEST_DATA = HERE.parent.parent / "tests" / "data" / "contacts"


def seeds(key: int) -> dict[str, bytes]:
    encode = encoder(key)
    found = {path.name: path.read_bytes() for path in sorted(TEST_DATA.glob("*.lxd"))}
    found.update({
        "empty": b"",
        "nul-inside.lxd": encode(b"ROSSI MARIO\r\n@0\r\n\tma\0rio@example.it\r\n"),
        "four-addresses.lxd": encode(b"BIANCHI\r\n@95\r\n\ta@x.it\r\n\tb@x.it\r\n\tc@x.it\r\n\td@x.it\r\n"),
        "icon-junk.lxd": encode(b"A\r\n@abc\r\nB\r\n@-5\r\nC\r\n@99999999999\r\nD\r\n@ +7 \r\n@\r\n"),
        "blank-padded.lxd": encode(b"  VERDI \r\n\t \x01 v@x.it \x7f\r\n\t\t\r\n@@\r\n\xe0 \x81\r\n"),
    })
    return found


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build-dir", type=pathlib.Path, help="a configured build folder")
    args = parser.parse_args()
    write(CORPUS, seeds(encoded_stream_key(args.build_dir.resolve() if args.build_dir else None)))


if __name__ == "__main__":
    main()
