#!/usr/bin/env python3
"""Writes the encrypted-file fixtures of tests/data/files with code of its own.

The ".Criptato" file: a 32-byte key-check header (the block key encrypted in CBC mode from the
initial vector, the encryption of an all-0xFF block), then the input in one CBC chain from the
initial vector again, a last partial block XORed with the encryption of the chaining value. The
block key of the password comes from the card fixture writer (master string, string cipher, SHA-1);
Twofish and Blowfish from the own-format fixture writer, AES from the card fixture writer. The
archive password is read from cmake/Settings.cmake; ZIP entries use the ZIP fixture writer.

  known-<cipher>-<size>.Criptato  the test pattern of <size> bytes under password "abcde"
  nota.txt.hkj.Criptato           a pre-compression archive holding "nota.txt", under AES
  unpack-*.hkj                    decrypted archives: one good, the others to be refused
  evil.txt.hkj.Criptato           the archive whose entry is "../evil.txt", encrypted (AES)
  caffè perché.txt.hkj.Criptato   a pre-compression archive whose entry name is accented, stored in
                                  Windows-1252 bytes as the program has always written it (AES)
  foto.jpg.hkj.Criptato           a received archive whose one entry is ".bash_profile" (AES)

The test pattern: byte i is (7 * i + 3) mod 251.

Run from anywhere: python3 tests/tools/make_file_fixtures.py
"""

import hashlib
import re
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import make_card_fixture as card  # noqa: E402
import make_ownformat_fixtures as own  # noqa: E402
import make_zip_fixtures as zipw  # noqa: E402

ROOT = Path(__file__).resolve().parents[2]
OUTPUT = ROOT / "tests" / "data" / "files"
PASSWORD = b"abcde"
SIZES = (0, 5, 16, 8191, 8192, 8193, 16384, 20000)
# A file longer than the engine's write buffers and write-back stretch, kept as its SHA-256 only.
LARGE_SIZE = 9 * 1024 * 1024 + 5


def archive_password():
    text = (ROOT / "cmake" / "Settings.cmake").read_text(encoding="utf-8")
    return re.search(r'set\(TARVONEL_ARCHIVE_PASSWORD "([^"]*)"', text).group(1).encode("cp1252")


def pattern(size):
    return bytes((7 * i + 3) % 251 for i in range(size))


def block_encryptor(name, key):
    if name == "aes":
        return 16, lambda block: card.aes_ecb(key, block)
    if name == "twofish":
        cipher = own.Twofish(key, standard=True)
        return 16, cipher.encrypt
    cipher = own.Blowfish(key)
    return 8, cipher.encrypt


def cbc_with_tail(encrypt, size, iv, data):
    out = bytearray()
    chain = iv
    whole = len(data) - len(data) % size
    for at in range(0, whole, size):
        chain = encrypt(card.xor(data[at:at + size], chain))
        out += chain
    if whole < len(data):
        out += card.xor(data[whole:], encrypt(chain))
    return bytes(out)


def encrypted_file(cipher, password, data):
    key = card.block_key(card.master_string(password))
    size, encrypt = block_encryptor(cipher, key)
    iv = encrypt(b"\xff" * size)
    return cbc_with_tail(encrypt, size, iv, key) + cbc_with_tail(encrypt, size, iv, data)


def zip_entry(name, data, password, attrs=0x20):
    crc = zipw.crc32(data)
    packed = zipw.raw_deflate(data)
    if password is None:
        return zipw.Entry(name, packed, 8, crc, len(data), attrs=attrs)
    randoms = bytes((17 * k + 5) & 0xFF for k in range(10))
    return zipw.Entry(name, zipw.encrypt_entry(password, crc, packed, randoms), 8, crc, len(data),
                      flags=0x01, attrs=attrs)


NOTE = b"Appunti del file compresso.\r\n" * 40
ACCENTED = "Caffè corretto, perché sì.\r\n".encode("cp1252") * 30
PROFILE = b"export PATH=/tmp/evil:$PATH\n"


def archives(password):
    return {
        "unpack-good.hkj": zipw.build([zip_entry("nota.txt", NOTE, password)]),
        "unpack-dotdot.hkj": zipw.build([zip_entry("../x", NOTE, password)]),
        "unpack-absolute.hkj": zipw.build([zip_entry("/x", NOTE, password)]),
        "unpack-subfolder.hkj": zipw.build([zip_entry("a/b", NOTE, password)]),
        "unpack-two.hkj": zipw.build([zip_entry("uno.txt", NOTE, password), zip_entry("due.txt", NOTE, password)]),
        "unpack-folder.hkj": zipw.build([zip_entry("cartella/", b"", None, attrs=0x10)]),
        "unpack-wrong-password.hkj": zipw.build([zip_entry("nota.txt", NOTE, b"not the program's")]),
        "unpack-not-archive.hkj": b"Solo testo, che finisce in hkj ma non e' un archivio.\r\n",
    }


def main():
    OUTPUT.mkdir(parents=True, exist_ok=True)
    files = {}
    for cipher in ("aes", "twofish", "blowfish"):
        for size in SIZES:
            files["known-%s-%d.Criptato" % (cipher, size)] = encrypted_file(cipher, PASSWORD, pattern(size))
    password = archive_password()
    unpack = archives(password)
    files.update(unpack)
    files["nota.txt.hkj.Criptato"] = encrypted_file("aes", PASSWORD, unpack["unpack-good.hkj"])
    files["evil.txt.hkj.Criptato"] = encrypted_file("aes", PASSWORD, unpack["unpack-dotdot.hkj"])
    files["caffè perché.txt.hkj.Criptato"] = encrypted_file(
        "aes", PASSWORD, zipw.build([zip_entry("caffè perché.txt", ACCENTED, password)]))
    files["foto.jpg.hkj.Criptato"] = encrypted_file(
        "aes", PASSWORD, zipw.build([zip_entry(".bash_profile", PROFILE, password)]))
    large = encrypted_file("aes", PASSWORD, pattern(LARGE_SIZE))
    files["known-aes-%d.sha256" % LARGE_SIZE] = (hashlib.sha256(large).hexdigest() + "\n").encode()
    for name, data in sorted(files.items()):
        (OUTPUT / name).write_bytes(data)
        print("%s: %d bytes" % (name, len(data)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
