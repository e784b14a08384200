#!/usr/bin/env python3
"""Writes the ZIP fixtures of the archive tests byte by byte, independently of the archive code.

Usage: make_zip_fixtures.py OUTPUT_FOLDER

Headers are packed here with struct, deflate data comes from Python's zlib and the traditional
PKWARE encryption is implemented below from its published description. The archive with a long
comment is written by Python's zipfile, another writer.
"""
import io
import os
import struct
import sys
import zipfile
import zlib

DOS_TIME = (12 << 11) | (34 << 5) | (56 // 2)
DOS_DATE = ((2020 - 1980) << 9) | (5 << 5) | 17
ATTR_FOLDER = 0x10


def crc32(data):
    return zlib.crc32(data) & 0xFFFFFFFF


def raw_deflate(data, level=6):
    c = zlib.compressobj(level, zlib.DEFLATED, -15)
    return c.compress(data) + c.flush()


# ---- traditional encryption ----------------------------------------------------------------

CRC_TABLE = []
for n in range(256):
    c = n
    for _ in range(8):
        c = (0xEDB88320 ^ (c >> 1)) if c & 1 else c >> 1
    CRC_TABLE.append(c)


class ZipCrypto:
    def __init__(self, password):
        self.k0, self.k1, self.k2 = 0x12345678, 0x23456789, 0x34567890
        for b in password:
            self.update(b)

    @staticmethod
    def crc_byte(crc, b):
        return CRC_TABLE[(crc ^ b) & 0xFF] ^ (crc >> 8)

    def update(self, b):
        self.k0 = self.crc_byte(self.k0, b)
        self.k1 = ((self.k1 + (self.k0 & 0xFF)) * 134775813 + 1) & 0xFFFFFFFF
        self.k2 = self.crc_byte(self.k2, self.k1 >> 24)

    def stream_byte(self):
        t = (self.k2 | 2) & 0xFFFF
        return ((t * (t ^ 1)) >> 8) & 0xFF

    def encrypt(self, data):
        out = bytearray()
        for b in data:
            out.append(b ^ self.stream_byte())
            self.update(b)
        return bytes(out)

    def decrypt(self, data):
        out = bytearray()
        for b in data:
            p = b ^ self.stream_byte()
            out.append(p)
            self.update(p)
        return bytes(out)


def encrypt_entry(password, crc, data, random_bytes):
    header = bytes(random_bytes[:10]) + bytes([(crc >> 16) & 0xFF, (crc >> 24) & 0xFF])
    return ZipCrypto(password).encrypt(header + data)


def password_fits(password, crc, encrypted):
    return ZipCrypto(password).decrypt(encrypted[:12])[11] == (crc >> 24) & 0xFF


# ---- archive layout --------------------------------------------------------------------------


class Entry:
    def __init__(self, name, stored, method, crc, size, flags=0, attrs=0, local_crc=None,
                 local_csize=None, local_usize=None, trailer=b""):
        self.name = name if isinstance(name, bytes) else name.encode("cp1252")
        self.stored = stored          # the entry data as it lies in the archive
        self.method = method
        self.crc = crc
        self.size = size
        self.flags = flags
        self.attrs = attrs
        self.local_crc = crc if local_crc is None else local_crc
        self.local_csize = len(stored) if local_csize is None else local_csize
        self.local_usize = size if local_usize is None else local_usize
        self.trailer = trailer        # bytes after the data (a data descriptor)


def build(entries, prefix=b"", offsets_count_prefix=False, central_signature=0x02014B50):
    body = bytearray(prefix)
    offsets = []
    for e in entries:
        offsets.append(len(body) - (0 if offsets_count_prefix else len(prefix)))
        body += struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, e.flags, e.method, DOS_TIME, DOS_DATE,
                            e.local_crc, e.local_csize, e.local_usize, len(e.name), 0)
        body += e.name + e.stored + e.trailer
    central_offset = len(body) - (0 if offsets_count_prefix else len(prefix))
    central = bytearray()
    for e, offset in zip(entries, offsets):
        central += struct.pack("<IHHHHHHIIIHHHHHII", central_signature, 20, 20, e.flags, e.method,
                               DOS_TIME, DOS_DATE, e.crc, len(e.stored), e.size, len(e.name), 0, 0,
                               0, 0, e.attrs, offset)
        central += e.name
    body += central
    body += struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(entries), len(entries), len(central),
                        central_offset, 0)
    return bytes(body)


def stored(name, data, attrs=0):
    return Entry(name, data, 0, crc32(data), len(data), attrs=attrs)


def deflated(name, data):
    return Entry(name, raw_deflate(data), 8, crc32(data), len(data))


def text(n, seed):
    words = [b"alfa", b"bravo", b"charlie", b"delta", b"echo", b"foxtrot", b"golf", b"hotel"]
    out = bytearray()
    x = seed
    while len(out) < n:
        x = (x * 1103515245 + 12345) & 0x7FFFFFFF
        out += words[x % len(words)] + (b"\n" if x % 7 == 0 else b" ")
    return bytes(out[:n])


def zipfile_archive(entries, comment=b""):
    """An archive as Python's zipfile writes it, deflated, with fixed times."""
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as archive:
        for name, data in entries:
            info = zipfile.ZipInfo(name, date_time=(2020, 5, 17, 12, 34, 56))
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o600 << 16
            archive.writestr(info, data)
        archive.comment = comment
    return buffer.getvalue()


# ---- the fixtures ----------------------------------------------------------------------------


def fixtures():
    f = {}
    binary = bytes((i * 37 + 11) & 0xFF for i in range(300))
    # Entries stored as they are (method 0), as other ZIP writers store incompressible files.
    f["stored-entries.zip"] = build([
        stored("a.txt", b"hello stored\n"),
        stored("dir/", b"", attrs=ATTR_FOLDER),
        stored("dir/b.bin", binary),
    ])

    # Method 0 whose data is a level-0 deflate stream with its Adler-32: longer than the file.
    data = text(5000, 1)
    f["method0-level0-deflate.zip"] = build([
        Entry("level0.txt", zlib.compress(data, 0)[2:], 0, crc32(data), len(data))])

    # Plain raw deflate without an Adler-32 trailer, as other writers make it.
    f["raw-deflate-no-trailer.zip"] = build([deflated("raw.txt", text(20000, 2))])

    # Sizes and CRC in a data descriptor after the data (flag bit 3): local fields are zero.
    data = text(3000, 3)
    packed = raw_deflate(data)
    f["data-descriptor.zip"] = build([
        Entry("dd.txt", packed, 8, crc32(data), len(data), flags=0x08, local_crc=0, local_csize=0,
              local_usize=0, trailer=struct.pack("<IIII", 0x08074B50, crc32(data), len(packed), len(data)))])

    # 1000 bytes of foreign data in front; the stored offsets do not count them.
    f["prefix-1000-bytes.zip"] = build(
        [deflated("first.txt", text(4000, 4)), deflated("second.txt", text(100, 5))],
        prefix=text(1000, 6))

    # The last entry's data holds an end-record signature with believable fields before the real one.
    fake = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 1, 1, 46, 0, 0)
    f["false-end-record.zip"] = build([
        stored("first.txt", b"first entry\n"),
        stored("trap.bin", b"before " + fake + b" after"),
    ])

    # Two entries encrypted with "right"; "wrong" must fail the check byte of both.
    entries = []
    for i, (name, data) in enumerate([("one.txt", text(7000, 7)), ("two.txt", text(900, 8))]):
        crc = crc32(data)
        for salt in range(256):
            randoms = bytes((salt + 17 * k + 31 * i) & 0xFF for k in range(10))
            encrypted = encrypt_entry(b"right", crc, raw_deflate(data), randoms)
            if not password_fits(b"wrong", crc, encrypted):
                break
        entries.append(Entry(name, encrypted, 8, crc, len(data), flags=0x01))
    f["password-right.zip"] = build(entries)

    # 16 MiB of zeros that claim to be 1000 bytes.
    f["inflates-beyond-size.zip"] = build([
        Entry("bomb.bin", raw_deflate(bytes(16 << 20), 9), 8, crc32(bytes(1000)), 1000)])

    # A method neither 0 nor 8 (12, bzip2 for other writers).
    data = b"not a block header of any kind" * 3
    f["unknown-method.zip"] = build([Entry("other.bin", data, 12, crc32(data), len(data))])

    good = [stored("a.txt", b"alpha\n"), stored("b.txt", b"bravo\n")]
    f["central-header-no-signature.zip"] = build(good, central_signature=0x03014B50)
    whole = build(good)
    f["no-end-record.zip"] = whole[:-22]
    f["not-an-archive.txt"] = b"This is a plain text file.\nIt has no ZIP structure at all.\n"

    # Names that would leave the target folder, each beside a harmless entry.
    hostile = {
        "hostile-dotdot.zip": b"../x",
        "hostile-nested-dotdot.zip": b"a/../../x",
        "hostile-backslash-dotdot.zip": b"a\\..\\..\\x",
        "hostile-absolute.zip": b"/x",
        "hostile-backslash-absolute.zip": b"\\x",
        "hostile-drive.zip": b"C:x",
        "hostile-drive-backslash.zip": b"C:\\x",
        "hostile-nul.zip": b"x\x00/../../y",
        "hostile-through-symlink.zip": b"link/x",
        "hostile-onto-symlink.zip": b"link",
    }
    for file_name, name in hostile.items():
        f[file_name] = build([stored(name, b"escaped\n"), stored("safe.txt", b"safe\n")])
    # ":" is an ordinary character away from the start.
    f["colon-name.zip"] = build([stored("note 12:30.txt", b"colon\n")])

    # A comment of 60000 bytes puts the end record far beyond a short search window from the end.
    comment = text(60000, 9)
    assert b"PK" not in comment
    f["long-comment.zip"] = zipfile_archive([("commento.txt", text(2000, 10))], comment)

    # Entries named like the component's hidden temporary files are ordinary entries.
    f["temp-like-names.zip"] = build([
        stored(".tarvonel-notes.txt", b"notes\n"),
        stored(".tarvonel-abcdefghijkl", b"twelve letters\n"),
        stored("dir/.tarvonel-0123456789ab", b"in a folder\n"),
    ])
    return f


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, data in sorted(fixtures().items()):
        with open(os.path.join(out, name), "wb") as fh:
            fh.write(data)
        print(f"{name}: {len(data)} bytes")


if __name__ == "__main__":
    main()
