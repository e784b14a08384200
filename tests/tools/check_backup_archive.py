#!/usr/bin/env python3
"""Checks a backup archive with Python's own zipfile and zlib, independently of the program.

Usage: check_backup_archive.py ARCHIVE PASSWORD [--level N] NAME=FILE ...
The archive must hold exactly the given bare names, each with the bytes of its file, under the
password (empty: none); zipfile's own test must pass. With --level N (archives without a password)
each entry's stored data must be the deflate stream zlib writes at level N for that content, without
the two-byte zlib header and with the Adler-32 trailer.
"""
import struct
import sys
import zipfile
import zlib


def main(argv):
    args = argv[1:]
    if len(args) < 2:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    archive, password = args[0], args[1]
    rest = args[2:]
    level = None
    if rest[:1] == ['--level']:
        level = int(rest[1])
        rest = rest[2:]
    expected = {}
    for pair in rest:
        name, path = pair.split('=', 1)
        with open(path, 'rb') as f:
            expected[name] = f.read()
    with zipfile.ZipFile(archive) as z:
        if password:
            z.setpassword(password.encode('cp1252'))
        names = sorted(i.filename for i in z.infolist())
        if names != sorted(expected):
            print('names %r, expected %r' % (names, sorted(expected)), file=sys.stderr)
            return 1
        bad = z.testzip()
        if bad is not None:
            print('testzip fails on %r' % bad, file=sys.stderr)
            return 1
        for info in z.infolist():
            if bool(info.flag_bits & 1) != bool(password):
                print('%s: encryption flag %d' % (info.filename, info.flag_bits & 1), file=sys.stderr)
                return 1
            if z.read(info.filename) != expected[info.filename]:
                print('%s: content differs' % info.filename, file=sys.stderr)
                return 1
        if level is not None:
            with open(archive, 'rb') as raw:
                data = raw.read()
            for info in z.infolist():
                offset = info.header_offset
                name_length, extra_length = struct.unpack('<HH', data[offset + 26:offset + 30])
                start = offset + 30 + name_length + extra_length
                stored = data[start:start + info.compress_size]
                want = zlib.compress(expected[info.filename], level)[2:]
                if stored != want:
                    print('%s: not the deflate data of level %d' % (info.filename, level), file=sys.stderr)
                    return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
