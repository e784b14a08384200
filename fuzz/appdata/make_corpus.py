#!/usr/bin/env python3
"""Writes the seed corpora of the application data fuzz targets into fuzz/appdata/corpus/.

Each corpus holds real files of the test data and damaged ones made here. The encoded-stream key byte
of the language packs and word files is read from a configured build folder's cache when one is named
(default 73).

    fuzz/appdata/make_corpus.py [--build-dir build/test]
"""

import argparse
import pathlib
import sys

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent))
from seed_corpus import encoded_stream_key, encoder, write  # noqa: E402

CORPUS = HERE / "corpus"
TEST_DATA = HERE.parent.parent / "tests" / "data"


def real(folder: str, *names: str) -> dict[str, bytes]:
    return {pathlib.Path(name).name: (TEST_DATA / folder / name).read_bytes() for name in names}


def options_seeds() -> dict[str, bytes]:
    seeds = real("options", "Tarvonel-template.ini", "Tarvonel-short.ini", "Tarvonel-backup-paths.ini")
    template = seeds["Tarvonel-template.ini"]
    seeds.update({
        "empty": b"",
        "cut-in-a-line.ini": template[: len(template) // 2 + 7],
        "mixed-breaks.ini": b"[Tarvonel]\rLingua=Italiano\nA=1\r\n\n\rB = 2 \n\r",
        "nul-and-8bit.ini": b"[Tarvonel]\r\nLingua=It\0aliano\r\nX=\x81\x8d\x8f\x90\x9d\xff\r\n",
        "broken-sections.ini": (b"[Tarvonel\r\nA=1\r\n[ tarvonel ]\r\n = 5\r\nB= $FFFFFFFF \r\nC=-0x80000000\r\n"
                                b"D=99999999999\r\nE=0x\r\nF=-$\r\nG=-2147483648\r\nH=2147483648\r\n[Other]\r\nA=2\r\n"),
    })
    return seeds


def language_seeds(key: int) -> dict[str, bytes]:
    seeds = real("lang", "Relabel.pkg", "Short669.pkg", "Markup.pkg")
    encode = encoder(key)
    relabel = seeds["Relabel.pkg"]
    nul = encode(b"\0")
    seeds.update({
        "empty": b"",
        "relabel-cut.pkg": relabel[: len(relabel) // 2],
        "relabel-nul.pkg": relabel[: len(relabel) // 2] + nul + relabel[len(relabel) // 2:],
        "unencoded-text.pkg": b"Italiano\r\nFile\r\n" * 400,
        # A line ":" taken as a pack name once passed the name rule and named a Qt resource.
        "name-line-begins-with-colon.pkg": encode(b"\r\r:\r"),
    })
    return seeds


def tips_seeds() -> dict[str, bytes]:
    seeds = real("tips", "tips-8bit-lf.ini", "tips-empty-section.ini", "tips-out-of-order.ini", "tips-truncated.ini")
    seeds.update({
        "empty": b"",
        "no-index-no-end.ini": b"[Tips]\r\n0=primo\r\n1=secondo",
        "index-first-huge.ini": b"[TipIndex]\r\nTipIndex=99999999999999999999999\r\n[Tips]\r\n0=x\r\n",
        "repeated-sections.ini": (b"[Tips]\r\n0=a\r\n[tips]\r\n1=b\r\n[TIPINDEX]\r\nTipIndex=-3\r\n"
                                  b"[TipIndex]\r\nTipIndex=1\r\n"),
        "comments-and-blanks.ini": b"[Tips]\n;0=c\n 0 = a \n\n0=again\n[TipIndex]\r\nTipIndex\r\n\r\n\r\n",
        "cr-only.ini": b"[Tips]\r0=a\r1=b\r[TipIndex]\rTipIndex=+1\r",
    })
    return seeds


def dictionary_seeds(key: int) -> dict[str, bytes]:
    encode = encoder(key)
    seeds = real("dictionary", "Dizionari/Italiano/ItC.lxd", "Dizionari/Italiano/itd.lxd")
    seeds.update({
        "empty": b"",
        "nul-inside.lxd": encode(b"abaco\r\nab\0ete\r\nacero\r\n"),
        "lone-breaks-no-end.lxd": encode(b"albero\ramo\nAmo\r\n\r\nalba"),
        "8bit-words.lxd": encode(b"\xe0ncora\r\n\xc0NCORA\r\n\x81\x8d\r\n \r\nAb\r\nab\r\n"),
    })
    return seeds


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build-dir", type=pathlib.Path, help="a configured build folder")
    args = parser.parse_args()
    key = encoded_stream_key(args.build_dir.resolve() if args.build_dir else None)
    write(CORPUS / "options", options_seeds())
    write(CORPUS / "language", language_seeds(key))
    write(CORPUS / "tips", tips_seeds())
    write(CORPUS / "dictionary", dictionary_seeds(key))


if __name__ == "__main__":
    main()
