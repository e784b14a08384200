#!/usr/bin/env python3
"""Writes the backup archives of tests/data/backup with Python's zipfile (an independent writer).

mixed-entries.zip: a bare card "Banca.ovn", a card inside a folder "Vecchie/Lavoro.ovn", a text file
"Leggimi.txt" and a folder entry "Vecchie/"; only the bare card is one the wizard restores.

Archives a restore must refuse before it writes anything, each beside a bare card "Lavoro.ovn":
  card-too-large.zip     "Banca.ovn" declares 64 MiB + 1 byte (67108865) uncompressed in its local
                         and central headers, over a few real bytes
  duplicate-cards.zip    two entries "Banca.ovn" with different contents
  card-name-lf.zip       a card "Ban<LF>ca.ovn"
  card-name-del.zip      a card "Ban<DEL>ca.ovn"
  card-name-c1.zip       a card "Ban<9D>ca.ovn": byte 9D, undefined in Windows-1252, stands for a C1 control
  other-name-esc.zip     a text entry "Leggi<ESC>mi.txt" beside the cards
Archives at the limits, which pass them:
  card-64mib.zip         as card-too-large.zip, but declaring exactly 64 MiB (67108864)
  case-pair.zip          cards "Banca.ovn" and "BANCA.ovn": names differing in case are two names

Usage: make_backup_fixtures.py [OUTPUT_DIR]
       make_backup_fixtures.py --entries COUNT ARCHIVE
The second form writes an archive of COUNT entries: the card "Banca.ovn" and COUNT - 1 empty text
files (too large to commit, so the tests make it when they run).
"""
import os
import struct
import sys
import warnings
import zipfile

FIXED_TIME = (2020, 5, 17, 10, 30, 0)
BANCA = b'scheda della banca\r\n' * 20
LAVORO = b'scheda del lavoro\r\n' * 20


def entry(z, name, data, compress=zipfile.ZIP_DEFLATED):
    info = zipfile.ZipInfo(name, FIXED_TIME)
    info.compress_type = compress
    z.writestr(info, data)


def write(path, entries):
    with zipfile.ZipFile(path, 'w') as z:
        with warnings.catch_warnings():
            warnings.simplefilter('ignore')  # duplicate names are the point of one fixture
            for name, data in entries:
                entry(z, name, data)


def declare_size(path, name, size):
    """Sets the uncompressed size of the entry `name` in its local and its central header."""
    data = bytearray(open(path, 'rb').read())
    patched = 0
    for signature, size_at, name_length_at, header in ((b'PK\x03\x04', 22, 26, 30), (b'PK\x01\x02', 24, 28, 46)):
        at = data.find(signature)
        while at >= 0:
            length = struct.unpack_from('<H', data, at + name_length_at)[0]
            if bytes(data[at + header:at + header + length]) == name:
                struct.pack_into('<I', data, at + size_at, size)
                patched += 1
            at = data.find(signature, at + 4)
    assert patched == 2, path
    open(path, 'wb').write(bytes(data))


def replace_name_byte(path, name, new):
    """Rewrites an entry name in place (same length) in the local and the central header."""
    data = open(path, 'rb').read()
    assert data.count(name) == 2 and len(name) == len(new), path
    open(path, 'wb').write(data.replace(name, new))


def many_entries(path, count):
    with zipfile.ZipFile(path, 'w') as z:
        entry(z, 'Banca.ovn', BANCA)
        for n in range(1, count):
            entry(z, 'e%05d.txt' % n, b'', zipfile.ZIP_STORED)


def main(argv):
    if argv[1:2] == ['--entries']:
        many_entries(argv[3], int(argv[2]))
        return 0
    out = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), '..', 'data', 'backup')
    os.makedirs(out, exist_ok=True)
    with zipfile.ZipFile(os.path.join(out, 'mixed-entries.zip'), 'w') as z:
        entry(z, 'Banca.ovn', BANCA)
        entry(z, 'Vecchie/', b'')
        entry(z, 'Vecchie/Lavoro.ovn', b'scheda del lavoro\r\n' * 20)
        entry(z, 'Leggimi.txt', b'non una scheda\r\n')

    def at(name):
        return os.path.join(out, name)

    for name, size in (('card-too-large.zip', 64 * 1024 * 1024 + 1), ('card-64mib.zip', 64 * 1024 * 1024)):
        write(at(name), [('Lavoro.ovn', LAVORO), ('Banca.ovn', BANCA)])
        declare_size(at(name), b'Banca.ovn', size)
    write(at('duplicate-cards.zip'), [('Banca.ovn', BANCA), ('Lavoro.ovn', LAVORO), ('Banca.ovn', b'altra banca\r\n')])
    write(at('card-name-lf.zip'), [('Lavoro.ovn', LAVORO), ('Ban\nca.ovn', BANCA)])
    write(at('card-name-del.zip'), [('Lavoro.ovn', LAVORO), ('Ban\x7fca.ovn', BANCA)])
    write(at('card-name-c1.zip'), [('Lavoro.ovn', LAVORO), ('Ban_ca.ovn', BANCA)])
    replace_name_byte(at('card-name-c1.zip'), b'Ban_ca.ovn', b'Ban\x9dca.ovn')
    write(at('other-name-esc.zip'), [('Lavoro.ovn', LAVORO), ('Leggi\x1bmi.txt', b'non una scheda\r\n')])
    write(at('case-pair.zip'), [('Banca.ovn', BANCA), ('BANCA.ovn', b'la banca in maiuscolo\r\n')])
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
