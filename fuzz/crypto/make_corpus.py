#!/usr/bin/env python3
"""Writes the seed corpora of the crypto fuzz targets into fuzz/crypto/corpus/.

The valid string-cipher texts come from the string_cipher_seed tool, which the script builds in a
configured build folder; the encoded-stream key byte is read from that folder's cache as well.

    fuzz/crypto/make_corpus.py --build-dir build/test
"""

import argparse
import base64
import pathlib
import subprocess
import sys

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent))
from seed_corpus import encoded_stream_key, encoder, write  # noqa: E402

CORPUS = HERE / "corpus"


class SeedTool:
    def __init__(self, build_dir: pathlib.Path):
        subprocess.run(["cmake", "--build", str(build_dir), "--target", "string_cipher_seed"], check=True)
        self.path = build_dir / "fuzz" / "crypto" / "string_cipher_seed"

    def encrypt(self, mode: str, plain: bytes) -> bytes:
        return subprocess.run([str(self.path), mode, plain], check=True, capture_output=True).stdout


def decrypt_string_seeds(tool: SeedTool) -> dict[str, bytes]:
    ecb_empty = tool.encrypt("ecb", b"")  # one block: 16 bytes, "==" padding
    ecb_16 = tool.encrypt("ecb", b"sixteen bytes!!!")  # two blocks: 32 bytes, "=" padding
    # A single block whose count byte is 200: the first block of a 16-byte plain text ending in 200.
    count_200 = base64.b64decode(tool.encrypt("ecb", b"fifteen bytes..\xc8"))[:16]
    return {
        "empty": b"",
        "valid-ecb-empty-plain-two-equals.txt": ecb_empty,
        "valid-ecb-16-bytes-one-equals.txt": ecb_16,
        "valid-ecb-cp1252.txt": tool.encrypt("ecb", b"caf\xe9 \x80 5 \xff"),
        "valid-cbc-15-bytes.txt": tool.encrypt("cbc", b"fifteen bytes.."),
        "valid-cbc-17-bytes.txt": tool.encrypt("cbc", b"seventeen bytes.."),
        # A third "=" gives one byte: the fourth character once from the alphabet, once outside it.
        "third-equals-fourth-letter.txt": ecb_empty[:-1] + b"A",
        "third-equals-fourth-bad.txt": ecb_empty[:-1] + b"!",
        "padding-then-more-groups.txt": ecb_16 + b"QUJD",
        "bad-character.txt": b"*" + ecb_16[1:],
        "short-last-group.txt": ecb_16[:-1],
        "crlf-line-breaks.txt": ecb_16[:20] + b"\r\n" + ecb_16[20:] + b"\n\r",
        "nul-inside.txt": ecb_16[:8] + b"\0" + ecb_16[9:],
        "count-byte-200.txt": base64.b64encode(count_200),
    }


def encoded_lines_seeds(key: int) -> dict[str, bytes]:
    encode = encoder(key)
    return {
        "empty": b"",
        "one-line-no-break.bin": encode(b"first line"),
        "crlf-lines.bin": encode(b"alpha\r\nbeta\r\ngamma\r\n"),
        "mixed-breaks.bin": encode(b"a\rb\nc\r\n\r\nd"),
        "lf-then-cr.bin": encode(b"a\n\rb"),
        "trailing-cr.bin": encode(b"tail\r"),
        "nul-in-middle.bin": encode(b"before\0after\r\n"),
        "only-breaks.bin": encode(b"\r\n\r\r\n\n"),
        "cp1252-text.bin": encode(b"caf\xe9\r\n\x80 5\r\n\xff"),
        "all-bytes-unencoded.bin": bytes(range(256)),
        "long-line.bin": encode(b"x" * 3000 + b"\r\n"),
    }


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build-dir", type=pathlib.Path, required=True, help="a configured build folder")
    args = parser.parse_args()
    build_dir = args.build_dir.resolve()
    write(CORPUS / "fuzz_decrypt_string", decrypt_string_seeds(SeedTool(build_dir)))
    write(CORPUS / "fuzz_encoded_lines", encoded_lines_seeds(encoded_stream_key(build_dir)))


if __name__ == "__main__":
    main()
