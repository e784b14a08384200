#!/usr/bin/env python3
"""Writes the archives whose entries hold the archive component's own block format, independently of
the archive code.

Usage: make_ownformat_fixtures.py OUTPUT_FOLDER [CORPUS_FOLDER]

An own-format entry is a ZIP entry of a method other than 0 and 8 whose data is a 50-byte block
header followed by blocks, each compressed (zlib or bzip2) and then encrypted as a whole in the
double-feedback mode with a key hashed from the password. Every block cipher and hash is written
below in plain Python from its published description and checked against its published test
vectors before anything is written; zlib and bz2 come from Python. With CORPUS_FOLDER the seeds of
the own-format fuzz target are written there too: the central CRC-32 and size of an entry (8 bytes,
little-endian) followed by its data.
"""
import bz2
import hashlib
import os
import random
import struct
import sys
import zipfile
import zlib

MASK32 = 0xFFFFFFFF


def rol32(x, n):
    n &= 31
    return ((x << n) | (x >> (32 - n))) & MASK32 if n else x


def ror32(x, n):
    return rol32(x, 32 - (n & 31))


def gf_mul(a, b, poly):
    """Product in GF(2^8) modulo the given polynomial (with its x^8 bit)."""
    r = 0
    while b:
        if b & 1:
            r ^= a
        b >>= 1
        a <<= 1
        if a & 0x100:
            a ^= poly
    return r


def gf_inverse_table(poly):
    inv = [0] * 256
    for x in range(1, 256):
        for y in range(1, 256):
            if gf_mul(x, y, poly) == 1:
                inv[x] = y
                break
    return inv


def affine(columns, constant, x):
    r = constant
    for i in range(8):
        if x >> i & 1:
            r ^= columns[i]
    return r


# ---- Rijndael --------------------------------------------------------------------------------

AES_INV = gf_inverse_table(0x11B)
# The FIPS-197 affine map: bit i of the result is b_i ^ b_(i+4) ^ b_(i+5) ^ b_(i+6) ^ b_(i+7) ^ c_i.
AES_SBOX = []
for _x in range(256):
    b = AES_INV[_x]
    s = b
    for k in range(1, 5):
        s ^= ((b << k) | (b >> (8 - k))) & 0xFF
    AES_SBOX.append(s ^ 0x63)


class Rijndael:
    """AES rounds; keys of 32 bytes take the variant expansion unless standard is asked for."""

    block_size = 16

    def __init__(self, key, standard=False):
        n = len(key)
        nk = 4 if n <= 16 else 6 if n <= 24 else 8
        self.rounds = {4: 10, 6: 12, 8: 14}[nk]
        k = [list((bytes(key) + bytes(32))[4 * j:4 * j + 4]) for j in range(nk)]
        words = [list(w) for w in k]
        rcon = 1
        while len(words) < 4 * (self.rounds + 1):
            t = k[nk - 1][1:] + k[nk - 1][:1]
            t = [AES_SBOX[v] for v in t]
            t[0] ^= rcon
            rcon = gf_mul(rcon, 2, 0x11B)
            k[0] = [a ^ b for a, b in zip(k[0], t)]
            if nk < 8:
                for j in range(1, nk):
                    k[j] = [a ^ b for a, b in zip(k[j], k[j - 1])]
            elif standard:
                for j in range(1, 4):
                    k[j] = [a ^ b for a, b in zip(k[j], k[j - 1])]
                k[4] = [a ^ AES_SBOX[b] for a, b in zip(k[4], k[3])]
                for j in range(5, 8):
                    k[j] = [a ^ b for a, b in zip(k[j], k[j - 1])]
            else:
                for j in range(1, 8):
                    k[j] = [a ^ b for a, b in zip(k[j], k[j - 1])]
                k[4] = [a ^ AES_SBOX[b] for a, b in zip(k[4], k[3])]
                for j in range(5, 8):
                    k[j] = [a ^ b for a, b in zip(k[j], k[j - 1])]
            words.extend([list(w) for w in k])
        self.round_keys = [sum(words[4 * r:4 * r + 4], []) for r in range(self.rounds + 1)]

    def encrypt(self, block):
        s = [a ^ b for a, b in zip(block, self.round_keys[0])]
        for r in range(1, self.rounds + 1):
            s = [AES_SBOX[v] for v in s]
            # Byte 4c + row holds row `row` of column c; row r moves left by r columns.
            s = [s[4 * ((c + row) % 4) + row] for c in range(4) for row in range(4)]
            if r != self.rounds:
                m = []
                for c in range(4):
                    a = s[4 * c:4 * c + 4]
                    m += [gf_mul(a[i], 2, 0x11B) ^ gf_mul(a[(i + 1) % 4], 3, 0x11B) ^ a[(i + 2) % 4] ^ a[(i + 3) % 4]
                          for i in range(4)]
                s = m
            s = [a ^ b for a, b in zip(s, self.round_keys[r])]
        return bytes(s)


# ---- Twofish ---------------------------------------------------------------------------------

Q_TABLES = {
    0: ([0x8, 0x1, 0x7, 0xD, 0x6, 0xF, 0x3, 0x2, 0x0, 0xB, 0x5, 0x9, 0xE, 0xC, 0xA, 0x4],
        [0xE, 0xC, 0xB, 0x8, 0x1, 0x2, 0x3, 0x5, 0xF, 0x4, 0xA, 0x6, 0x7, 0x0, 0x9, 0xD],
        [0xB, 0xA, 0x5, 0xE, 0x6, 0xD, 0x9, 0x0, 0xC, 0x8, 0xF, 0x3, 0x2, 0x4, 0x7, 0x1],
        [0xD, 0x7, 0xF, 0x4, 0x1, 0x2, 0x6, 0xE, 0x9, 0xB, 0x3, 0x0, 0x8, 0x5, 0xC, 0xA]),
    1: ([0x2, 0x8, 0xB, 0xD, 0xF, 0x7, 0x6, 0xE, 0x3, 0x1, 0x9, 0x4, 0x0, 0xA, 0xC, 0x5],
        [0x1, 0xE, 0x2, 0xB, 0x4, 0xC, 0x3, 0x7, 0x6, 0xD, 0xA, 0x5, 0xF, 0x9, 0x0, 0x8],
        [0x4, 0xC, 0x7, 0x5, 0x1, 0x6, 0x9, 0xA, 0x0, 0xE, 0xD, 0x8, 0x2, 0xB, 0x3, 0xF],
        [0xB, 0x9, 0x5, 0x1, 0xC, 0x3, 0xD, 0xE, 0x6, 0x4, 0x7, 0xF, 0x2, 0x0, 0x8, 0xA]),
}


def _q_permutation(t):
    def ror4(x):
        return ((x >> 1) | (x << 3)) & 0xF

    out = []
    for x in range(256):
        a0, b0 = x >> 4, x & 0xF
        a1, b1 = a0 ^ b0, a0 ^ ror4(b0) ^ ((8 * a0) & 0xF)
        a2, b2 = t[0][a1], t[1][b1]
        a3, b3 = a2 ^ b2, a2 ^ ror4(b2) ^ ((8 * a2) & 0xF)
        a4, b4 = t[2][a3], t[3][b3]
        out.append(16 * b4 + a4)
    return out


Q0 = _q_permutation(Q_TABLES[0])
Q1 = _q_permutation(Q_TABLES[1])
MDS = [[0x01, 0xEF, 0x5B, 0x5B], [0x5B, 0xEF, 0xEF, 0x01], [0xEF, 0x5B, 0x01, 0xEF], [0xEF, 0x01, 0xEF, 0x5B]]
RS = [[0x01, 0xA4, 0x55, 0x87, 0x5A, 0x58, 0xDB, 0x9E], [0xA4, 0x56, 0x82, 0xF3, 0x1E, 0xC6, 0x68, 0xE5],
      [0x02, 0xA1, 0xFC, 0xC1, 0x47, 0xAE, 0x3D, 0x19], [0xA4, 0x55, 0x87, 0x5A, 0x58, 0xDB, 0x9E, 0x03]]


def _word_bytes(w):
    return [(w >> (8 * i)) & 0xFF for i in range(4)]


def twofish_h(x, words):
    y = _word_bytes(x)
    lb = [_word_bytes(w) for w in words]
    k = len(words)
    if k == 4:
        y = [Q1[y[0]] ^ lb[3][0], Q0[y[1]] ^ lb[3][1], Q0[y[2]] ^ lb[3][2], Q1[y[3]] ^ lb[3][3]]
    if k >= 3:
        y = [Q1[y[0]] ^ lb[2][0], Q1[y[1]] ^ lb[2][1], Q0[y[2]] ^ lb[2][2], Q0[y[3]] ^ lb[2][3]]
    y = [Q1[Q0[Q0[y[0]] ^ lb[1][0]] ^ lb[0][0]], Q0[Q0[Q1[y[1]] ^ lb[1][1]] ^ lb[0][1]],
         Q1[Q1[Q0[y[2]] ^ lb[1][2]] ^ lb[0][2]], Q0[Q1[Q1[y[3]] ^ lb[1][3]] ^ lb[0][3]]]
    z = 0
    for i in range(4):
        v = 0
        for j in range(4):
            v ^= gf_mul(MDS[i][j], y[j], 0x169)
        z |= v << (8 * i)
    return z


class Twofish:
    """Twofish; the own format's odd subkeys take B shifted right by one instead of 2B."""

    block_size = 16

    def __init__(self, key, standard=False):
        n = len(key)
        k = 2 if n <= 16 else 3 if n <= 24 else 4
        key = bytes(key) + bytes(8 * k - n)
        m = [struct.unpack_from('<I', key, 4 * i)[0] for i in range(2 * k)]
        me, mo = m[0::2], m[1::2]
        s = []
        for i in range(k):
            v = 0
            for row in range(4):
                b = 0
                for col in range(8):
                    b ^= gf_mul(RS[row][col], key[8 * i + col], 0x14D)
                v |= b << (8 * row)
            s.append(v)
        self.s = list(reversed(s))
        self.k = []
        rho = 0x01010101
        for i in range(20):
            a = twofish_h(2 * i * rho, me)
            b = rol32(twofish_h((2 * i + 1) * rho, mo), 8)
            self.k.append((a + b) & MASK32)
            odd = (a + 2 * b) if standard else (a + (b >> 1))
            self.k.append(rol32(odd & MASK32, 9))

    def g(self, x):
        return twofish_h(x, self.s)

    def encrypt(self, block):
        r = [struct.unpack_from('<I', block, 4 * i)[0] ^ self.k[i] for i in range(4)]
        for rnd in range(16):
            t0 = self.g(r[0])
            t1 = self.g(rol32(r[1], 8))
            f0 = (t0 + t1 + self.k[2 * rnd + 8]) & MASK32
            f1 = (t0 + 2 * t1 + self.k[2 * rnd + 9]) & MASK32
            r2 = ror32(r[2] ^ f0, 1)
            r3 = rol32(r[3], 1) ^ f1
            r = [r2, r3, r[0], r[1]]
        return b''.join(struct.pack('<I', r[(i + 2) % 4] ^ self.k[i + 4]) for i in range(4))


# ---- DES -------------------------------------------------------------------------------------

DES_IP = [58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4, 62, 54, 46, 38, 30, 22, 14, 6,
          64, 56, 48, 40, 32, 24, 16, 8, 57, 49, 41, 33, 25, 17, 9, 1, 59, 51, 43, 35, 27, 19, 11, 3,
          61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7]
DES_FP = [DES_IP.index(i) + 1 for i in range(1, 65)]
DES_E = [32, 1, 2, 3, 4, 5, 4, 5, 6, 7, 8, 9, 8, 9, 10, 11, 12, 13, 12, 13, 14, 15, 16, 17,
         16, 17, 18, 19, 20, 21, 20, 21, 22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1]
DES_P = [16, 7, 20, 21, 29, 12, 28, 17, 1, 15, 23, 26, 5, 18, 31, 10, 2, 8, 24, 14, 32, 27, 3, 9,
         19, 13, 30, 6, 22, 11, 4, 25]
DES_PC1 = [57, 49, 41, 33, 25, 17, 9, 1, 58, 50, 42, 34, 26, 18, 10, 2, 59, 51, 43, 35, 27, 19, 11, 3,
           60, 52, 44, 36, 63, 55, 47, 39, 31, 23, 15, 7, 62, 54, 46, 38, 30, 22, 14, 6, 61, 53, 45, 37,
           29, 21, 13, 5, 28, 20, 12, 4]
DES_PC2 = [14, 17, 11, 24, 1, 5, 3, 28, 15, 6, 21, 10, 23, 19, 12, 4, 26, 8, 16, 7, 27, 20, 13, 2,
           41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32]
DES_SHIFTS = [1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1]
DES_S = [
    [14, 4, 13, 1, 2, 15, 11, 8, 3, 10, 6, 12, 5, 9, 0, 7, 0, 15, 7, 4, 14, 2, 13, 1, 10, 6, 12, 11, 9, 5, 3, 8,
     4, 1, 14, 8, 13, 6, 2, 11, 15, 12, 9, 7, 3, 10, 5, 0, 15, 12, 8, 2, 4, 9, 1, 7, 5, 11, 3, 14, 10, 0, 6, 13],
    [15, 1, 8, 14, 6, 11, 3, 4, 9, 7, 2, 13, 12, 0, 5, 10, 3, 13, 4, 7, 15, 2, 8, 14, 12, 0, 1, 10, 6, 9, 11, 5,
     0, 14, 7, 11, 10, 4, 13, 1, 5, 8, 12, 6, 9, 3, 2, 15, 13, 8, 10, 1, 3, 15, 4, 2, 11, 6, 7, 12, 0, 5, 14, 9],
    [10, 0, 9, 14, 6, 3, 15, 5, 1, 13, 12, 7, 11, 4, 2, 8, 13, 7, 0, 9, 3, 4, 6, 10, 2, 8, 5, 14, 12, 11, 15, 1,
     13, 6, 4, 9, 8, 15, 3, 0, 11, 1, 2, 12, 5, 10, 14, 7, 1, 10, 13, 0, 6, 9, 8, 7, 4, 15, 14, 3, 11, 5, 2, 12],
    [7, 13, 14, 3, 0, 6, 9, 10, 1, 2, 8, 5, 11, 12, 4, 15, 13, 8, 11, 5, 6, 15, 0, 3, 4, 7, 2, 12, 1, 10, 14, 9,
     10, 6, 9, 0, 12, 11, 7, 13, 15, 1, 3, 14, 5, 2, 8, 4, 3, 15, 0, 6, 10, 1, 13, 8, 9, 4, 5, 11, 12, 7, 2, 14],
    [2, 12, 4, 1, 7, 10, 11, 6, 8, 5, 3, 15, 13, 0, 14, 9, 14, 11, 2, 12, 4, 7, 13, 1, 5, 0, 15, 10, 3, 9, 8, 6,
     4, 2, 1, 11, 10, 13, 7, 8, 15, 9, 12, 5, 6, 3, 0, 14, 11, 8, 12, 7, 1, 14, 2, 13, 6, 15, 0, 9, 10, 4, 5, 3],
    [12, 1, 10, 15, 9, 2, 6, 8, 0, 13, 3, 4, 14, 7, 5, 11, 10, 15, 4, 2, 7, 12, 9, 5, 6, 1, 13, 14, 0, 11, 3, 8,
     9, 14, 15, 5, 2, 8, 12, 3, 7, 0, 4, 10, 1, 13, 11, 6, 4, 3, 2, 12, 9, 5, 15, 10, 11, 14, 1, 7, 6, 0, 8, 13],
    [4, 11, 2, 14, 15, 0, 8, 13, 3, 12, 9, 7, 5, 10, 6, 1, 13, 0, 11, 7, 4, 9, 1, 10, 14, 3, 5, 12, 2, 15, 8, 6,
     1, 4, 11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5, 9, 2, 6, 11, 13, 8, 1, 4, 10, 7, 9, 5, 0, 15, 14, 2, 3, 12],
    [13, 2, 8, 4, 6, 15, 11, 1, 10, 9, 3, 14, 5, 0, 12, 7, 1, 15, 13, 8, 10, 3, 7, 4, 12, 5, 6, 11, 0, 14, 9, 2,
     7, 11, 4, 1, 9, 12, 14, 2, 0, 6, 10, 13, 15, 3, 5, 8, 2, 1, 14, 7, 4, 10, 8, 13, 15, 12, 9, 0, 3, 5, 6, 11],
]


def permute(value, table, width):
    """Bit i of the result (from the left, 1-based) is bit table[i] of value (width bits)."""
    out = 0
    for pos in table:
        out = (out << 1) | ((value >> (width - pos)) & 1)
    return out


class Des:
    block_size = 8

    def __init__(self, key):
        key = int.from_bytes(bytes(key) + bytes(8 - len(key)), 'big')
        cd = permute(key, DES_PC1, 64)
        c, d = cd >> 28, cd & 0xFFFFFFF
        self.subkeys = []
        for shift in DES_SHIFTS:
            c = ((c << shift) | (c >> (28 - shift))) & 0xFFFFFFF
            d = ((d << shift) | (d >> (28 - shift))) & 0xFFFFFFF
            self.subkeys.append(permute((c << 28) | d, DES_PC2, 56))

    @staticmethod
    def f(r, k):
        x = permute(r, DES_E, 32) ^ k
        out = 0
        for i in range(8):
            six = (x >> (42 - 6 * i)) & 0x3F
            row = ((six >> 4) & 2) | (six & 1)
            out = (out << 4) | DES_S[i][16 * row + ((six >> 1) & 0xF)]
        return permute(out, DES_P, 32)

    def crypt(self, block, keys):
        v = permute(int.from_bytes(block, 'big'), DES_IP, 64)
        left, right = v >> 32, v & MASK32
        for k in keys:
            left, right = right, left ^ self.f(right, k)
        return permute((right << 32) | left, DES_FP, 64).to_bytes(8, 'big')

    def encrypt(self, block):
        return self.crypt(block, self.subkeys)

    def decrypt(self, block):
        return self.crypt(block, list(reversed(self.subkeys)))


class TripleDesThreeBlocks:
    """Three DES blocks side by side; bytes 4-7 and 8-11 of the 24 swap between the three layers."""

    block_size = 24

    def __init__(self, key):
        key = bytes(key) + bytes(24 - len(key))
        self.k1, self.k2, self.k3 = Des(key[0:8]), Des(key[8:16]), Des(key[16:24])

    @staticmethod
    def swap(b):
        return b[0:4] + b[8:12] + b[4:8] + b[12:]

    def encrypt(self, block):
        b = b''.join(self.k1.encrypt(block[i:i + 8]) for i in (0, 8, 16))
        b = self.swap(b)
        b = b''.join(self.k2.decrypt(b[i:i + 8]) for i in (0, 8, 16))
        b = self.swap(b)
        return b''.join(self.k3.encrypt(b[i:i + 8]) for i in (0, 8, 16))


# ---- Blowfish --------------------------------------------------------------------------------

def pi_hex_fraction_words(count):
    """The first count 32-bit words of the hexadecimal fraction of pi (Machin's formula)."""
    bits = 32 * count + 64
    one = 1 << bits

    def arctan_inv(x):
        total, term, k, sign = 0, one // x, 1, 1
        x2 = x * x
        while term:
            total += sign * (term // k)
            term //= x2
            k += 2
            sign = -sign
        return total

    pi = 4 * (4 * arctan_inv(5) - arctan_inv(239))
    frac = (pi - 3 * one) >> 64
    return [(frac >> (32 * (count - 1 - i))) & MASK32 for i in range(count)]


_PI_WORDS = pi_hex_fraction_words(18 + 1024)


class Blowfish:
    block_size = 8

    def __init__(self, key):
        key = bytes(key)
        self.p = list(_PI_WORDS[:18])
        self.s = [list(_PI_WORDS[18 + 256 * i:18 + 256 * (i + 1)]) for i in range(4)]
        pos = 0
        for i in range(18):
            w = 0
            for _ in range(4):
                w = (w << 8) | key[pos % len(key)]
                pos += 1
            self.p[i] ^= w
        left = right = 0
        for i in range(0, 18, 2):
            left, right = self.encrypt_words(left, right)
            self.p[i], self.p[i + 1] = left, right
        for box in self.s:
            for i in range(0, 256, 2):
                left, right = self.encrypt_words(left, right)
                box[i], box[i + 1] = left, right

    def f(self, x):
        s = self.s
        return ((((s[0][x >> 24] + s[1][(x >> 16) & 0xFF]) & MASK32) ^ s[2][(x >> 8) & 0xFF]) + s[3][x & 0xFF]) & MASK32

    def encrypt_words(self, left, right):
        for i in range(16):
            left ^= self.p[i]
            right ^= self.f(left)
            left, right = right, left
        left, right = right, left
        right ^= self.p[16]
        left ^= self.p[17]
        return left, right

    def encrypt(self, block):
        left, right = struct.unpack('>II', block)
        return struct.pack('>II', *self.encrypt_words(left, right))


# ---- Square ----------------------------------------------------------------------------------

SQUARE_POLY = 0x1F5
_SQUARE_INV = gf_inverse_table(SQUARE_POLY)
# gamma: inversion in GF(2^8) modulo x^8+x^7+x^6+x^5+x^4+x^2+1, then an affine map (its matrix by
# columns and its constant).
_SQUARE_AFFINE = [0x7F, 0xDA, 0xBC, 0x78, 0xF0, 0x60, 0xC0, 0x80]
SQUARE_SBOX = [affine(_SQUARE_AFFINE, 0xB1, _SQUARE_INV[x]) for x in range(256)]


def square_theta(rows):
    """theta on each row: multiplication by c(x) = 2 + x + x^2 + 3x^3 modulo 1 + x^4."""
    out = []
    for row in rows:
        out.append([gf_mul(row[i], 2, SQUARE_POLY) ^ gf_mul(row[(i + 1) % 4], 3, SQUARE_POLY)
                    ^ row[(i + 2) % 4] ^ row[(i + 3) % 4] for i in range(4)])
    return out


class Square:
    block_size = 16

    def __init__(self, key):
        key = bytes(key) + bytes(16 - len(key))
        k = [list(key[4 * i:4 * i + 4]) for i in range(4)]
        self.keys = [k]
        constant = 1
        for _ in range(8):
            prev = self.keys[-1]
            first = [a ^ b for a, b in zip(prev[0], prev[3][1:] + prev[3][:1])]
            first[0] ^= constant
            constant = gf_mul(constant, 2, SQUARE_POLY)
            nk = [first]
            for i in range(1, 4):
                nk.append([a ^ b for a, b in zip(prev[i], nk[i - 1])])
            self.keys.append(nk)

    def encrypt(self, block):
        # Square[k] = rho[k8] ... rho[k1] sigma[k0] theta^-1, rho[k] = sigma[k] pi gamma theta; the
        # first theta^-1 is folded into the key: sigma[k0] theta^-1 = theta^-1 sigma[theta(k0)].
        s = [list(block[4 * i:4 * i + 4]) for i in range(4)]
        k0 = square_theta(self.keys[0])
        s = [[a ^ b for a, b in zip(r, kr)] for r, kr in zip(s, k0)]
        for rnd in range(1, 9):
            if rnd > 1:
                s = square_theta(s)
            s = [[SQUARE_SBOX[v] for v in r] for r in s]
            s = [[s[j][i] for j in range(4)] for i in range(4)]
            s = [[a ^ b for a, b in zip(r, kr)] for r, kr in zip(s, self.keys[rnd])]
        return bytes(sum(s, []))


# ---- RIPEMD ----------------------------------------------------------------------------------

RMD_R = [list(range(16)),
         [7, 4, 13, 1, 10, 6, 15, 3, 12, 0, 9, 5, 2, 14, 11, 8],
         [3, 10, 14, 4, 9, 15, 8, 1, 2, 7, 0, 6, 13, 11, 5, 12],
         [1, 9, 11, 10, 0, 8, 12, 4, 13, 3, 7, 15, 14, 5, 6, 2],
         [4, 0, 5, 9, 7, 12, 2, 10, 14, 1, 3, 8, 11, 6, 15, 13]]
RMD_RP = [[5, 14, 7, 0, 9, 2, 11, 4, 13, 6, 15, 8, 1, 10, 3, 12],
          [6, 11, 3, 7, 0, 13, 5, 10, 14, 15, 8, 12, 4, 9, 1, 2],
          [15, 5, 1, 3, 7, 14, 6, 9, 11, 8, 12, 2, 10, 0, 4, 13],
          [8, 6, 4, 1, 3, 11, 15, 0, 5, 12, 2, 13, 9, 7, 10, 14],
          [12, 15, 10, 4, 1, 5, 8, 7, 6, 2, 13, 14, 0, 3, 9, 11]]
RMD_S = [[11, 14, 15, 12, 5, 8, 7, 9, 11, 13, 14, 15, 6, 7, 9, 8],
         [7, 6, 8, 13, 11, 9, 7, 15, 7, 12, 15, 9, 11, 7, 13, 12],
         [11, 13, 6, 7, 14, 9, 13, 15, 14, 8, 13, 6, 5, 12, 7, 5],
         [11, 12, 14, 15, 14, 15, 9, 8, 9, 14, 5, 6, 8, 6, 5, 12],
         [9, 15, 5, 11, 6, 8, 13, 12, 5, 12, 13, 14, 11, 8, 5, 6]]
RMD_SP = [[8, 9, 9, 11, 13, 15, 15, 5, 7, 7, 8, 11, 14, 14, 12, 6],
          [9, 13, 15, 7, 12, 8, 9, 11, 7, 7, 12, 7, 6, 15, 13, 11],
          [9, 7, 15, 11, 8, 6, 6, 14, 12, 13, 5, 14, 13, 13, 7, 5],
          [15, 5, 8, 11, 14, 14, 6, 14, 6, 9, 12, 9, 12, 5, 15, 8],
          [8, 5, 12, 9, 12, 5, 14, 6, 8, 13, 6, 5, 15, 13, 11, 11]]
RMD_F = [lambda x, y, z: x ^ y ^ z,
         lambda x, y, z: (x & y) | (~x & z),
         lambda x, y, z: (x | (~y & MASK32)) ^ z,
         lambda x, y, z: (x & z) | (y & ~z),
         lambda x, y, z: x ^ (y | (~z & MASK32))]


def md_blocks(message):
    """MD4-style padding: 0x80, zeros, the bit length as a 64-bit little-endian number."""
    data = bytes(message) + b'\x80'
    data += bytes((56 - len(data)) % 64) + struct.pack('<Q', 8 * len(message))
    for i in range(0, len(data), 64):
        yield list(struct.unpack('<16I', data[i:i + 64]))


def ripemd(message, kind):
    """RIPEMD-128, -160 or -256 (kind 128, 160, 256)."""
    rounds = 5 if kind == 160 else 4
    k_left = [0x00000000, 0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC, 0xA953FD4E][:rounds]
    k_right = ([0x50A28BE6, 0x5C4DD124, 0x6D703EF3, 0x7A6D76E9, 0x00000000] if kind == 160
               else [0x50A28BE6, 0x5C4DD124, 0x6D703EF3, 0x00000000])
    h = [0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476]
    if kind == 160:
        h.append(0xC3D2E1F0)
    if kind == 256:
        h += [0x76543210, 0xFEDCBA98, 0x89ABCDEF, 0x01234567]
    width = 5 if kind == 160 else 4
    for x in md_blocks(message):
        left = h[:width]
        right = list(h[4:8]) if kind == 256 else h[:width]
        for rnd in range(rounds):
            for j in range(16):
                for line, (r, s, f, k) in enumerate(((RMD_R, RMD_S, RMD_F[rnd], k_left[rnd]),
                                                     (RMD_RP, RMD_SP, RMD_F[rounds - 1 - rnd], k_right[rnd]))):
                    v = left if line == 0 else right
                    t = rol32((v[0] + (f(v[1], v[2], v[3]) & MASK32) + x[r[rnd][j]] + k) & MASK32, s[rnd][j])
                    if width == 5:
                        t = (t + v[4]) & MASK32
                        v[:] = [v[4], t, v[1], rol32(v[2], 10), v[3]]
                    else:
                        v[:] = [v[3], t, v[1], v[2]]
            if kind == 256:
                # After each round the two lines trade one register: A, then B, C, D.
                left[rnd], right[rnd] = right[rnd], left[rnd]
        if kind == 256:
            h = [(a + b) & MASK32 for a, b in zip(h, left + right)]
        elif kind == 128:
            h = [(h[1] + left[2] + right[3]) & MASK32, (h[2] + left[3] + right[0]) & MASK32,
                 (h[3] + left[0] + right[1]) & MASK32, (h[0] + left[1] + right[2]) & MASK32]
        else:
            h = [(h[1] + left[2] + right[3]) & MASK32, (h[2] + left[3] + right[4]) & MASK32,
                 (h[3] + left[4] + right[0]) & MASK32, (h[4] + left[0] + right[1]) & MASK32,
                 (h[0] + left[1] + right[2]) & MASK32]
    return b''.join(struct.pack('<I', v) for v in h)


# ---- published vectors -----------------------------------------------------------------------

def check(name, got, want):
    if got != bytes.fromhex(want):
        sys.exit('%s: got %s, want %s' % (name, got.hex(), want))


def self_test():
    check('RIPEMD-128 ""', ripemd(b'', 128), 'cdf26213a150dc3ecb610f18f6b38b46')
    check('RIPEMD-128 "abc"', ripemd(b'abc', 128), 'c14a12199c66e4ba84636b0f69144c77')
    check('RIPEMD-256 ""', ripemd(b'', 256), '02ba4c4e5f8ecd1877fc52d64d30e37a2d9774fb1e5d026380ae0168e3c5522d')
    check('RIPEMD-256 "abc"', ripemd(b'abc', 256),
          'afbd6e228b9d8cbbcef5ca2d03e6dba10ac0bc7dcbe4680e1e42d2e975459b65')
    check('RIPEMD-160 "abc"', ripemd(b'abc', 160), '8eb208f7e05d987a9b044a8e98c6b087f15a0bfc')
    long_message = bytes(range(256)) * 3
    if 'ripemd160' in hashlib.algorithms_available:
        check('RIPEMD-160 long', ripemd(long_message, 160), hashlib.new('ripemd160', long_message).hexdigest())

    pt = bytes.fromhex('00112233445566778899aabbccddeeff')
    check('FIPS-197 C.1', Rijndael(bytes(range(16))).encrypt(pt), '69c4e0d86a7b0430d8cdb78070b4c55a')
    check('FIPS-197 C.2', Rijndael(bytes(range(24))).encrypt(pt), 'dda97ca4864cdfe06eaf70a0ec0d7191')
    check('FIPS-197 C.3', Rijndael(bytes(range(32)), standard=True).encrypt(pt), '8ea2b7ca516745bfeafc49904b496089')
    if Rijndael(bytes(range(32))).encrypt(pt) == bytes.fromhex('8ea2b7ca516745bfeafc49904b496089'):
        sys.exit('the variant expansion gives FIPS-197 C.3')

    zero = bytes(16)
    check('Twofish 128', Twofish(zero, standard=True).encrypt(zero), '9f589f5cf6122c32b6bfec2f2ae8c35a')
    check('Twofish 192', Twofish(bytes.fromhex('0123456789abcdeffedcba98765432100011223344556677'),
                                 standard=True).encrypt(zero), 'cfd1d2e5a9be9cdf501f13b892bd2248')
    check('Twofish 256', Twofish(bytes.fromhex('0123456789abcdeffedcba987654321000112233445566778899aabbccddeeff'),
                                 standard=True).encrypt(zero), '37527be0052334b89f0cfccae87cfa20')

    check('DES', Des(bytes.fromhex('133457799bbcdff1')).encrypt(bytes.fromhex('0123456789abcdef')),
          '85e813540f0ab405')
    check('DES "Now is t"', Des(bytes.fromhex('0123456789abcdef')).encrypt(b'Now is t'), '3fa40e8a984d4815')
    check('Blowfish zero', Blowfish(bytes(8)).encrypt(bytes(8)), '4ef997456198dd78')
    check('Blowfish ones', Blowfish(b'\xff' * 8).encrypt(b'\xff' * 8), '51866fd5b85ecb8a')
    check('Blowfish 24-byte key', Blowfish(bytes.fromhex('f0e1d2c3b4a5968778695a4b3c2d1e0f0011223344556677'))
          .encrypt(bytes.fromhex('fedcba9876543210')), '05044b62fa52d080')
    check('Square', Square(bytes.fromhex('00000000000000000000020000000000')).encrypt(zero),
          'a9df031b4e25e89f527efff89cb0beba')
    check('Square counting', Square(bytes(range(16))).encrypt(bytes(range(16))), '7c3491d94994e70f0ec2e7a5ccb5a14f')


# ---- the own block format --------------------------------------------------------------------

NOT_ENCRYPTED = 0xFFFF
# cipher code: (cipher, hash bits, key bytes the cipher takes of the digest)
CIPHERS = {
    0: (Rijndael, 128, 32),
    1: (Rijndael, 256, 32),
    2: (Des, 128, 8),
    3: (TripleDesThreeBlocks, 128, 24),
    4: (Blowfish, 256, 56),
    5: (Twofish, 128, 32),
    6: (Twofish, 256, 32),
    7: (Square, 128, 16),
}


def encrypt_block(code, password, data):
    """A fresh cipher keyed from the password's hash, IV one block of 0xFF, double-feedback mode:
    C = E(P ^ F), F ^= C; a last partial block is P ^ E(F)."""
    if code & 0xFF not in CIPHERS:
        return bytes(data)
    cipher_class, hash_bits, key_size = CIPHERS[code & 0xFF]
    digest = ripemd(password, hash_bits)
    cipher = cipher_class(digest[:min(key_size, len(digest))])
    n = cipher.block_size
    feedback = b'\xff' * n
    out = bytearray()
    whole = len(data) - len(data) % n
    for i in range(0, whole, n):
        c = cipher.encrypt(bytes(a ^ b for a, b in zip(data[i:i + n], feedback)))
        feedback = bytes(a ^ b for a, b in zip(feedback, c))
        out += c
    if whole < len(data):
        x = cipher.encrypt(feedback)
        out += bytes(a ^ b for a, b in zip(data[whole:], x))
    return bytes(out)


ZLIB, BZIP2, PPMD = 0, 1, 2


def compress(method, data):
    if method == ZLIB:
        return zlib.compress(data, 6)
    if method == BZIP2:
        return bz2.compress(data, 9)
    raise ValueError(method)


def own_entry(plain, block_size, method=ZLIB, compressed=True, code=NOT_ENCRYPTED, password=b'',
              rng=None, total=None, count=None, blocks=None):
    """Header and blocks of one entry. total, count and blocks replace what the data would give,
    for damaged entries."""
    rng = rng or random.Random(1)
    if blocks is None:
        chunks = [plain[i:i + block_size] for i in range(0, len(plain), block_size)] if block_size else []
        blocks = []
        for chunk in chunks:
            data = compress(method, chunk) if compressed else chunk
            if code != NOT_ENCRYPTED:
                data = encrypt_block(code, password, data)
            blocks.append(data)
    check_plain = bytes(rng.randrange(256) for _ in range(16))
    check_block = encrypt_block(code, password, check_plain) if code != NOT_ENCRYPTED else check_plain
    header = struct.pack('<IIIIIBBHI16s6s', block_size, rng.randrange(1 << 32),
                         len(plain) if total is None else total, rng.randrange(1 << 32),
                         len(blocks) if count is None else count, method, 1 if compressed else 0, code,
                         zlib.crc32(check_plain) & MASK32, check_block, bytes(6))
    assert len(header) == 50
    return header + b''.join(struct.pack('<I', len(b)) + b for b in blocks)


def text(size, seed):
    rng = random.Random(seed)
    words = [b'card ', b'record ', b'key ', b'archive ', b'entry\n', b'block ', b'cipher ']
    out = bytearray()
    while len(out) < size:
        out += rng.choice(words)
    return bytes(out[:size])


# ---- ZIP container ---------------------------------------------------------------------------

OWN_METHOD = 0xFFFF  # any method but 0 and 8 routes an entry to the own-format reader
DOS_TIME = (12 << 11) | (34 << 5) | (56 // 2)
DOS_DATE = ((2020 - 1980) << 9) | (5 << 5) | 17


def zip_archive(entries):
    """entries: (name, method, crc32, uncompressed size, data)."""
    out, central = bytearray(), bytearray()
    for name, method, crc, size, data in entries:
        name = name.encode('cp1252')
        offset = len(out)
        out += struct.pack('<IHHHHHIIIHH', 0x04034b50, 20, 0, method, DOS_TIME, DOS_DATE, crc, len(data), size,
                           len(name), 0) + name + data
        central += struct.pack('<IHHHHHHIIIHHHHHII', 0x02014b50, 20, 20, 0, method, DOS_TIME, DOS_DATE, crc,
                               len(data), size, len(name), 0, 0, 0, 0, 0x20, offset) + name
    end = struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, len(entries), len(entries), len(central), len(out), 0)
    return bytes(out + central + end)


def own(name, plain, **kwargs):
    """An own-format ZIP entry whose central CRC-32 and size are those of plain (unless given)."""
    crc = kwargs.pop('central_crc', zlib.crc32(plain) & MASK32)
    size = kwargs.pop('central_size', len(plain))
    return name, OWN_METHOD, crc, size, own_entry(plain, **kwargs)


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    self_test()
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    pw = b'right'
    archives = {}

    # One archive per cipher code: three blocks of 1000 bytes then 500, so that every block ends in
    # a partial cipher block; even codes zlib, odd codes bzip2.
    names = {0: 'rijndael-ripemd128', 1: 'rijndael-ripemd256', 2: 'des-ripemd128', 3: 'tdes3-ripemd128',
             4: 'blowfish-ripemd256', 5: 'twofish-ripemd128', 6: 'twofish-ripemd256', 7: 'square-ripemd128'}
    for code, label in names.items():
        plain = text(3500, 10 + code)
        archives['cipher%d-%s.zip' % (code, label)] = [
            own('code%d.txt' % code, plain, block_size=1000, method=BZIP2 if code % 2 else ZLIB, code=code,
                password=pw, rng=random.Random(code))]
    # Code 8 and above: nothing is decrypted, the check block stands in clear; stored blocks.
    archives['cipher8-undecrypted-stored.zip'] = [
        own('code8.txt', text(2100, 8), block_size=1000, compressed=False, code=0x0008, password=pw)]

    archives['plain-zlib-blocks.zip'] = [own('zlib.txt', text(70000, 20), block_size=32768, method=ZLIB)]
    archives['plain-bzip2-blocks.zip'] = [own('bzip2.txt', text(70000, 21), block_size=32768, method=BZIP2)]
    archives['plain-stored-one-block.zip'] = [own('stored.bin', text(777, 22), block_size=777, compressed=False)]
    archives['block-count-zero.zip'] = [own('empty.txt', b'', block_size=4096)]
    archives['block-count-zero-declares-data.zip'] = [
        own('claims.txt', b'', block_size=4096, central_size=10, central_crc=0x12345678)]
    archives['two-encrypted-entries.zip'] = [
        own('first.txt', text(3000, 30), block_size=2048, code=1, password=pw),
        own('second.txt', text(1000, 31), block_size=2048, method=BZIP2, code=6, password=pw)]

    # Headers that cannot be right.
    plain = text(3000, 40)
    archives['header-size-mismatch.zip'] = [
        own('mismatch.txt', plain, block_size=1000, code=0, password=pw, total=len(plain) + 1)]
    archives['oversized-block-count.zip'] = [
        own('count.txt', plain, block_size=1000, code=5, password=pw, count=0xFFFFFFFF)]
    small = text(100, 41)
    archives['oversized-block-size.zip'] = [
        own('size.txt', small, block_size=0xFFFFFFFF, total=0xFFFFFFFF, central_size=0xFFFFFFFF,
            blocks=[zlib.compress(small)])]
    # One block whose stated length runs far beyond the entry.
    archives['block-longer-than-entry.zip'] = [
        ('long.txt', OWN_METHOD, zlib.crc32(small) & MASK32, len(small),
         own_entry(small, block_size=100, blocks=[b''])[:50] + struct.pack('<I', 0x7FFFFFF0) + zlib.compress(small))]
    archives['truncated-header.zip'] = [('short.txt', OWN_METHOD, 0, 10, own_entry(text(10, 42), 10)[:30])]
    archives['stored-block-wrong-length.zip'] = [
        own('wrong.bin', small, block_size=100, compressed=False, blocks=[small[:99]])]
    archives['ppmd-block.zip'] = [
        own('ppmd.txt', small, block_size=100, method=PPMD,
            blocks=[struct.pack('<I', (6 << 12) | (15 << 4) | 5) + bytes(range(40))])]

    for name, entries in archives.items():
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(zip_archive(entries))

    # An entry that another ZIP writer compressed with bzip2 (method 12) carries no block header.
    with zipfile.ZipFile(os.path.join(folder, 'foreign-method12-bzip2.zip'), 'w', zipfile.ZIP_BZIP2) as z:
        info = zipfile.ZipInfo('foreign.txt', (2020, 5, 17, 12, 34, 56))
        info.compress_type = zipfile.ZIP_BZIP2
        z.writestr(info, text(5000, 50))

    if len(sys.argv) == 3:
        corpus = sys.argv[2]
        os.makedirs(corpus, exist_ok=True)
        seeds = ['cipher0-rijndael-ripemd128.zip', 'cipher3-tdes3-ripemd128.zip', 'cipher8-undecrypted-stored.zip',
                 'plain-zlib-blocks.zip', 'plain-bzip2-blocks.zip', 'plain-stored-one-block.zip',
                 'block-count-zero.zip', 'oversized-block-size.zip']
        for name in seeds:
            for entry_name, _, crc, size, data in archives[name][:1]:
                with open(os.path.join(corpus, os.path.splitext(name)[0] + '.bin'), 'wb') as f:
                    f.write(struct.pack('<II', crc, size) + data)


if __name__ == '__main__':
    main()
