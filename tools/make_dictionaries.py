#!/usr/bin/env python3
"""Builds the program's dictionary word files from Debian's word-list packages.

Writes <output>/Italiano/ItA.lxd ... <output>/Latino/LtZ.lxd: 78 files, one per dictionary and letter
"A" to "Z", each holding the words that begin with that letter, one a line, CR LF after each line,
Windows-1252, stored through the encoded stream (every byte b as b + 2 x key mod 256).

Sources:
  Italian  /usr/share/dict/italian (witalian); a letter it lacks ("y") takes the stems of
           /usr/share/hunspell/it_IT.dic (hunspell-it)
  English  /usr/share/dict/british-english (wbritish)
  Latin    the dictionary forms of the entries of /usr/share/whitakers-words/DICTFILE.GEN
           (whitakers-words-data): the first stem with the ending its part of speech and declension
           or conjugation give it
Words are kept when they are letters only and Windows-1252 holds them; they are written in lower case,
each once, in the list order of the program (case ignored). A letter left without any word fails the run.
"""

import argparse
import os
import struct
import sys
import tempfile

LETTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
DICTIONARIES = (("Italiano", "It"), ("Inglese", "Uk"), ("Latino", "Lt"))

ITALIAN = "/usr/share/dict/italian"
ITALIAN_EXTRA = "/usr/share/hunspell/it_IT.dic"
ENGLISH = "/usr/share/dict/british-english"
LATIN = "/usr/share/whitakers-words/DICTFILE.GEN"


def usable(word):
    if not word or not word.isalpha():
        return None
    word = word.lower()
    try:
        word.encode("cp1252")
    except UnicodeEncodeError:
        return None
    return word if "a" <= word[0] <= "z" else None


def read_word_list(path):
    with open(path, encoding="utf-8") as f:
        return [line.strip() for line in f]


def read_hunspell_stems(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        lines = f.read().splitlines()
    # The first line is the entry count; each entry is a stem, optionally followed by "/" and flags.
    return [line.split("/", 1)[0].strip() for line in lines[1:]]


# Whitaker's Words dictionary file: records of 180 bytes, four stems of 18 characters, then the part
# of speech (byte 72) and two little-endian 32-bit numbers (declension or conjugation at 76, its
# variant at 80), then the meaning.
RECORD = 180
N, ADJ, ADV, V, PREP, CONJ, INTERJ = 1, 4, 6, 7, 10, 11, 12


def latin_form(stem, pos, which, variant):
    if pos in (ADV, PREP, CONJ, INTERJ):
        return stem
    if pos == N:
        if which == 1:
            return stem + {6: "e", 7: "es", 8: "as"}.get(variant, "a")
        if which == 2:
            return stem + {2: "um", 3: "", 6: "os", 7: "os", 8: "on"}.get(variant, "us")
        if which in (3, 9):
            return stem
        if which == 4:
            return stem + ("u" if variant == 2 else "us")
        if which == 5:
            return stem + "es"
        return None
    if pos == ADJ:
        if which == 1:
            return stem + ("" if variant in (2, 4) else "us")
        if which in (3, 9):
            return stem
        return None
    if pos == V:
        if which == 1:
            return stem + "o"
        if which == 2:
            return stem + "eo"
        if which == 3:
            return stem + ("io" if variant == 4 else "o")
        if which == 9:
            return stem
        return None
    return None


def read_whitaker(path):
    with open(path, "rb") as f:
        data = f.read()
    if len(data) == 0 or len(data) % RECORD != 0:
        sys.exit(f"{path}: not a dictionary file of {RECORD}-byte records")
    words = []
    for at in range(0, len(data), RECORD):
        record = data[at:at + RECORD]
        stem = record[0:18].decode("latin-1").strip()
        pos = record[72]
        which, variant = struct.unpack_from("<ii", record, 76)
        if not stem or stem == "zzz" or not stem.isascii():
            continue
        form = latin_form(stem, pos, which, variant)
        if form:
            words.append(form)
    return words


def by_letter(words):
    groups = {letter: set() for letter in LETTERS}
    for word in words:
        word = usable(word)
        if word:
            groups[word[0].upper()].add(word)
    return groups


def fill_missing(groups, extra):
    extra_groups = by_letter(extra)
    for letter, words in groups.items():
        if not words:
            words.update(extra_groups[letter])


def encode(words, key):
    text = b"".join(word.encode("cp1252") + b"\r\n" for word in sorted(words, key=lambda w: (w.casefold(), w)))
    shift = (2 * key) % 256
    return bytes((b + shift) % 256 for b in text)


def write_atomically(path, data):
    folder = os.path.dirname(path)
    fd, temp = tempfile.mkstemp(dir=folder, prefix=".tmp-")
    try:
        with os.fdopen(fd, "wb") as f:
            f.write(data)
        os.chmod(temp, 0o644)
        os.replace(temp, path)
    except BaseException:
        if os.path.exists(temp):
            os.unlink(temp)
        raise


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--output", required=True, help="the Dizionari folder to write")
    parser.add_argument("--key", type=int, required=True, help="key byte of the encoded stream (0-255)")
    parser.add_argument("--italian", default=ITALIAN)
    parser.add_argument("--italian-extra", default=ITALIAN_EXTRA)
    parser.add_argument("--english", default=ENGLISH)
    parser.add_argument("--latin", default=LATIN)
    args = parser.parse_args()
    if not 0 <= args.key <= 255:
        sys.exit("--key must be from 0 to 255")

    italian = by_letter(read_word_list(args.italian))
    fill_missing(italian, read_hunspell_stems(args.italian_extra))
    sources = (italian, by_letter(read_word_list(args.english)), by_letter(read_whitaker(args.latin)))

    for (folder, prefix), groups in zip(DICTIONARIES, sources):
        empty = [letter for letter in LETTERS if not groups[letter]]
        if empty:
            sys.exit(f"{folder}: no word for {', '.join(empty)}")
        target = os.path.join(args.output, folder)
        os.makedirs(target, exist_ok=True)
        for letter in LETTERS:
            write_atomically(os.path.join(target, f"{prefix}{letter}.lxd"), encode(groups[letter], args.key))
    return 0


if __name__ == "__main__":
    sys.exit(main())
