#!/usr/bin/env python3
"""Writes the card fixture tests/data/card/card-rijndael-abcde.ovn with code of its own.

An independent writer of the card file: pass-phrase digest, string cipher (with its count block and
Base64 text), master string, block key, key-check header, block-cipher stream with its
length-keeping tail and the encoded-stream shift are all written here from the format's rules;
only AES itself and SHA-1 come from outside (the `cryptography` module when installed, else the
openssl command; hashlib). The program key and the encoded-stream key byte are read from
cmake/Settings.cmake. The card is opened with Master Key "abcde".

Run from anywhere: python3 tests/tools/make_card_fixture.py

With --long-inputs it prints, instead, the known answers of inputs longer than the digest's buffer
halves (pass-phrase digests, key-file block keys and headers for paths longer than 88 bytes, whose
key-file key is longer than 128 bytes) and writes the key files tests/data/card/keyfile-path-*.qkf
for those paths.
"""

import base64
import hashlib
import re
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
OUTPUT = ROOT / "tests" / "data" / "card" / "card-rijndael-abcde.ovn"
MASTER_KEY = b"abcde"
MASK = 0xFFFFFFFF


def settings():
    text = (ROOT / "cmake" / "Settings.cmake").read_text(encoding="utf-8")
    program_key = re.search(r'set\(TARVONEL_PROGRAM_KEY "([^"]*)"', text).group(1)
    key_byte = int(re.search(r'set\(TARVONEL_ENCODED_STREAM_KEY "([0-9]+)"', text).group(1))
    return program_key.encode("cp1252"), key_byte


# ---- AES, one block at a time

try:
    from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

    def aes_ecb(key, data):
        encryptor = Cipher(algorithms.AES(key), modes.ECB()).encryptor()
        return encryptor.update(data) + encryptor.finalize()

except ImportError:

    def aes_ecb(key, data):
        result = subprocess.run(
            ["openssl", "enc", "-aes-%d-ecb" % (len(key) * 8), "-nopad", "-K", key.hex()],
            input=data, capture_output=True, check=True)
        return result.stdout


def xor(a, b):
    return bytes(x ^ y for x, y in zip(a, b))


def cbc_encrypt(key, iv, data):
    """Plain CBC over whole 16-byte blocks; returns the cipher text and the last chaining value."""
    assert len(data) % 16 == 0
    out = bytearray()
    chain = iv
    for at in range(0, len(data), 16):
        chain = aes_ecb(key, xor(data[at:at + 16], chain))
        out += chain
    return bytes(out), chain


# ---- Pass-phrase digest

def pi_fraction_bytes(count):
    """The first bytes of the hexadecimal expansion of pi's fractional part (Machin's formula)."""
    bits = count * 8 + 64
    one = 1 << bits

    def arctan_inverse(x):
        total = term = one // x
        n, sign, x2 = 1, 1, x * x
        while term:
            term //= x2
            n += 2
            sign = -sign
            total += sign * (term // n)
        return total

    pi = 4 * (4 * arctan_inverse(5) - arctan_inverse(239))
    fraction = (pi - 3 * one) >> 64
    return fraction.to_bytes(count, "big")


PI_BUFFER = pi_fraction_bytes(256)
assert PI_BUFFER[:16] == bytes.fromhex("243F6A8885A308D313198A2E03707344")


def state_mix(a, b, c, d):
    d = (d + a) & MASK; a = (a + d) & MASK; d ^= d >> 7
    c = (c + d) & MASK; d = (d + c) & MASK; c ^= (c << 13) & MASK
    b = (b + c) & MASK; c = (c + b) & MASK; b ^= b >> 17
    a = (a + b) & MASK; b = (b + a) & MASK; a ^= (a << 9) & MASK
    d = (d + a) & MASK; a = (a + d) & MASK; d ^= d >> 3
    c = (c + d) & MASK; d = (d + c) & MASK; c ^= (c << 7) & MASK
    b = (b + c) & MASK; c = (c + b) & MASK; b ^= a >> 15
    a = (a + b) & MASK; b = (b + a) & MASK; a ^= (a << 11) & MASK
    return a, b, c, d


def words(data):
    return [int.from_bytes(data[i:i + 4], "little") for i in range(0, len(data), 4)]


def to_bytes(values):
    return b"".join(v.to_bytes(4, "little") for v in values)


def mix_cipher_subkeys(key):
    k0, k1, k2, k3 = words(key)
    subkeys = []
    for s in (0x55555555, 0xAAAAAAAA, 0x33333333, 0xCCCCCCCC):
        a, b, c, d, e, f, g, h = k0, s, k1, s, k2, s, k3, s
        for _ in range(8):
            a ^= (b << 11) & MASK; d = (d + a) & MASK; b = (b + c) & MASK
            b ^= c >> 2; e = (e + b) & MASK; c = (c + d) & MASK
            c ^= (d << 8) & MASK; f = (f + c) & MASK; d = (d + e) & MASK
            d ^= e >> 16; g = (g + d) & MASK; e = (e + f) & MASK
            e ^= (f << 10) & MASK; h = (h + e) & MASK; f = (f + g) & MASK
            f ^= g >> 4; a = (a + f) & MASK; g = (g + h) & MASK
            g ^= (h << 8) & MASK; b = (b + g) & MASK; h = (h + a) & MASK
            h ^= a >> 9; c = (c + h) & MASK; a = (a + b) & MASK
        subkeys += [a, b, c, d, e, f, g, h]
    return subkeys


def mix_cipher_encrypt(subkeys, rounds, block):
    x0, x1, x2, x3 = words(block)
    r0, r1, l0, l1 = x0, x1, x2, x3
    for r in range(rounds):
        k0, k1 = subkeys[2 * r], subkeys[2 * r + 1]
        a, b, c, d = state_mix(k1, r1, k0, r0)
        a, b, c, d = state_mix(c, d, a, b)
        t0 = c ^ d ^ l0
        t1 = a ^ b ^ l1
        l0, l1 = r0, r1
        r0, r1 = t0, t1
    return to_bytes([l0, l1, r0, r1])


def passphrase_digest(data, size=32):
    buffer = bytearray(PI_BUFFER)
    state = bytearray(to_bytes([0x55555555] * 4))
    position = {"buffer": 0, "state": 0}

    def absorb(x):
        buffer[position["buffer"]] ^= x
        position["buffer"] = (position["buffer"] + 1) % 256
        state[position["state"]] ^= x
        position["state"] += 1
        if position["state"] == 8:
            a, b, c, d = words(bytes(state))
            for _ in range(4):
                a, b, c, d = state_mix(a, b, c, d)
            state[:] = to_bytes([d, c, b, a])
            position["state"] = 0

    for x in data:
        absorb(x)
    for x in bytes([1, 0, 0, 0, 0, 0, 0, 0])[:8 - position["state"]]:
        absorb(x)
    subkeys = mix_cipher_subkeys(bytes(state))
    out = b"".join(mix_cipher_encrypt(subkeys, 8, bytes(buffer[i:i + 16])) for i in range(0, 256, 16))
    return out[:size]


assert passphrase_digest(b"abc").hex() == "2aa17baa76a4c4cd4b73a5f934b4cc1a6492b853fc94eb88eeb34e7ce128867b"
assert passphrase_digest(b"").hex() == "0bd132aa831c56ac1f92e61084a342d27e4f9a70b731ca1d0b76a3b9da8ece2c"


# ---- String cipher

def final_block(data):
    rest = len(data) % 16
    block = bytearray(16)
    block[:rest] = data[len(data) - rest:]
    block[15] = rest
    return bytes(block)


def string_encrypt_ecb(passphrase, plain):
    key = passphrase_digest(passphrase)
    whole = len(plain) - len(plain) % 16
    coded = aes_ecb(key, plain[:whole] + final_block(plain))
    return base64.b64encode(coded)


def string_encrypt_cbc(passphrase, plain, first_block):
    """CBC string-cipher text with a chosen (instead of random) initial block."""
    key = passphrase_digest(passphrase)
    c0 = aes_ecb(key, first_block)
    whole = len(plain) - len(plain) % 16
    coded, _ = cbc_encrypt(key, c0, plain[:whole] + final_block(plain))
    return base64.b64encode(c0 + coded)


def fixed_block(label):
    return hashlib.sha1(label.encode("ascii")).digest()[:16]


# ---- Keys and the block-cipher stream

def master_string(master_key):
    return hashlib.sha1(master_key).hexdigest().upper().encode("ascii") + master_key


def block_key(master):
    stretched = string_encrypt_ecb(master, master)
    return hashlib.sha1(stretched).digest() + b"\xff" * 12


def block_stream_aes(key, data):
    iv = aes_ecb(key, b"\xff" * 16)
    header, _ = cbc_encrypt(key, iv, key)
    whole = len(data) - len(data) % 16
    body, chain = cbc_encrypt(key, iv, data[:whole])
    if whole < len(data):
        # The last partial block is XORed with the encryption of the chaining value.
        body += xor(data[whole:], aes_ecb(key, chain))
    return header + body


# ---- The card

LIST_MIA = b"1234567890abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ" + bytes.fromhex(
    "7C 21 22 A3 24 25 26 2F 28 29 3D 3F 5E E9 2A E7 B0 A7 80 3B 3A 5C 3E 2C 3C 2E 5F E8 2B 5B 5D 27 EC F2 E0 40"
    " 23 F9 2D 7E E2 E3 27 C5 A1 A2 A4 C9 CA A5 F4 A6 A8 A9 C4 AA AB F5 AC CD CE AD AE AF B1 B2 C2 B3 B4 B5 B6 B7"
    " B8 C0 B9 BA BB BC BD BE BF C1 C3 C6 C8 CB CC CF D0 D1 D2 D3 FB D6 D7 D8 D9 DA DB DC DD DE DF E1 D4 D5 E4 E5"
    " E6 FE FF EA EB ED EE EF F0 F1 F3 F6 F7 F8 FA FC FD")
assert len(LIST_MIA) == 187

# 41 characters of the table, the record key of this card.
RECORD_KEY = bytes(LIST_MIA[(i * 37 + 11) % len(LIST_MIA)] for i in range(41))

TREE = [
    (0, "Root"),
    (1, "Banca"),
    (2, "Conti correnti"),
    (3, "Città e paesi"),
    (1, "Posta"),
    (1, "Servizi più vari €"),
    (2, "Già fatti"),
]
ICONS = [97, 9, 3, 5, 10, 11, 12]

RECORDS = [
    # caption, identifier, url, user name, plain password, substitute word, group, group name, date,
    # score, icon, memorability, dictionary, score per character, dictionary number
    (" ", "Conto online", "https://banca.example", "mario.rossi", "Segreto#2024", "pesca", 2,
     "Conti correnti", "01/02/24 10.20.30", "87", 4, "MEDIA", "Tutti i dizionari", "12", "4"),
    (" ", "Caffè è già là", "http://città.example/più", "ùser€", "àèìòù€", "perché", 3,
     "Città e paesi", "02/02/24 11.00.00", "55", 7, "FACILE", "Italiano", "9", "0"),
    (" ", "eMail", "", "", "", "", 4, "Posta", "03/02/24 12.00.01", "0", 0, "DIFFICILE",
     "tutti i dizionari", "0", "4"),
]

# 62 lines of a personal alphabet: letters and digits, each with its substitute.
ALPHABET = [c + s for c, s in zip(
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789",
    "QWERTYUIOPASDFGHJKLZXCVBNM1234567890qwertyuiopasdfghjklzxcvbnm")]
assert len(ALPHABET) == 62


def card_body(program_key):
    plain_key_wrapped = string_encrypt_cbc(program_key, RECORD_KEY, fixed_block("record key"))
    tree_lines = ["\t" * depth + text for depth, text in TREE]
    record_lines = []
    for number, record in enumerate(RECORDS):
        caption, *values = record
        password = values[3]
        values[3] = string_encrypt_cbc(RECORD_KEY, password.encode("cp1252"),
                                       fixed_block("password %d" % number)).decode("ascii")
        record_lines.append(caption)
        record_lines += ["\t" + str(value) for value in values]
    lines = [str(len(tree_lines)), str(len(record_lines)), str(len(ALPHABET)), "1", str(len(ICONS))]
    lines += tree_lines + record_lines + ALPHABET + [plain_key_wrapped.decode("ascii")]
    lines += [str(icon) for icon in ICONS]
    return "".join(line + "\r\n" for line in lines).encode("cp1252")


# ---- Known answers for long inputs

# Inputs of the bytes 0, 1, 2, ... (modulo 256): past the first 128 buffer bytes, and past all 256.
LONG_DIGEST_LENGTHS = (200, 300)

# Key-file paths of 99 and 226 bytes: the key-file key H + F is longer than 128 and than 256 bytes.
LONG_KEY_FILE_PATHS = [
    b"/home/utente/Documenti riservati/Chiavi delle schede/Banca e posta/2024/copia di riserva/chiave.qkf",
    b"/home/utente/Documenti riservati/Chiavi delle schede/Banca e posta/2024/copia di riserva/"
    b"una cartella dal nome molto lungo per provare le chiavi/un'altra cartella ancora piu' lunga/"
    b"e infine la chiave della scheda personale.qkf",
]
KEY_FILE_SECRET = b"Segreto della scheda #1"
KEY_FILE_WORDS = [b"parola%02d" % i for i in range(40)]


def counting_bytes(count):
    return bytes(i % 256 for i in range(count))


def key_file_block_key(path):
    h = hashlib.sha1(path).hexdigest().upper().encode("ascii")
    return hashlib.sha1(h + path + h).digest() + b"\xff" * 12


def key_file(path, secret):
    """20 chaff words, the secret, 20 chaff words; string cipher under H + F, then the block stream."""
    h = hashlib.sha1(path).hexdigest().upper().encode("ascii")
    lines = KEY_FILE_WORDS[:20] + [secret] + KEY_FILE_WORDS[20:]
    text = b"".join(line + b"\r\n" for line in lines)
    c = string_encrypt_cbc(h + path, text, fixed_block("key file"))
    return block_stream_aes(key_file_block_key(path), c)


def long_inputs():
    for count in LONG_DIGEST_LENGTHS:
        print("digest of the bytes 0, 1, 2, ... (%d bytes): %s" % (count, passphrase_digest(counting_bytes(count)).hex()))
    for path in LONG_KEY_FILE_PATHS:
        key = key_file_block_key(path)
        print("key file path of %d bytes: %s" % (len(path), path.decode("ascii")))
        print("  block key: %s" % key.hex())
        print("  header:    %s" % block_stream_aes(key, b"").hex())
        output = ROOT / "tests" / "data" / "card" / ("keyfile-path-%d-bytes.qkf" % len(path))
        output.write_bytes(key_file(path, KEY_FILE_SECRET))
        print("  wrote %s (%d bytes)" % (output.relative_to(ROOT), output.stat().st_size))
    return 0


def main():
    if sys.argv[1:] == ["--long-inputs"]:
        return long_inputs()
    program_key, key_byte = settings()
    master = master_string(MASTER_KEY)
    key = block_key(master)
    assert key.hex().startswith("894830e1511555a8c8ece5528b2499e8eda6cb16")
    header = block_stream_aes(key, b"")
    assert header.hex() == "a9212aa269e2a986bfb40d099f59d6ef1e3d2d072cbc9c42cabeeb4751562174"

    shift = 2 * key_byte
    encoded = bytes((b + shift) % 256 for b in card_body(program_key))
    OUTPUT.parent.mkdir(parents=True, exist_ok=True)
    OUTPUT.write_bytes(block_stream_aes(key, encoded))
    print("wrote %s (%d bytes)" % (OUTPUT.relative_to(ROOT), OUTPUT.stat().st_size))
    return 0


if __name__ == "__main__":
    sys.exit(main())
