#!/usr/bin/env python3
"""Writes the seed corpus of the key-file fuzz target into fuzz/card/corpus/fuzz_key_file/.

The key files come from the key_file_seed tool, which the script builds in a configured build folder;
all are written for the path /home/u/miascheda.qkf that the target reads them under.

    fuzz/card/make_corpus.py --build-dir build/test
"""

import argparse
import pathlib
import subprocess

HERE = pathlib.Path(__file__).resolve().parent
TARGET = HERE / "corpus" / "fuzz_key_file"


def main() -> None:
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", required=True, type=pathlib.Path)
    args = parser.parse_args()
    subprocess.run(["cmake", "--build", str(args.build_dir), "--target", "key_file_seed"], check=True)
    tool = args.build_dir / "fuzz" / "card" / "key_file_seed"

    def run(mode: str, value: str) -> bytes:
        return subprocess.run([str(tool), mode, value], check=True, capture_output=True).stdout

    key = run("key", "segreto")
    seeds = {
        "empty": b"",
        "valid-key-file.qkf": key,
        "valid-40-character-secret.qkf": run("key", "Ab1!" * 10),
        "valid-text-then-crlf.qkf": run("crlf", "segreto"),
        "twenty-lines.qkf": run("lines", "20"),
        "header-only.qkf": key[:32],
        "cut-in-the-text.qkf": key[:100],
        "header-changed.qkf": bytes(32) + key[32:],
    }
    TARGET.mkdir(parents=True, exist_ok=True)
    for name, data in seeds.items():
        (TARGET / name).write_bytes(data)


if __name__ == "__main__":
    main()
