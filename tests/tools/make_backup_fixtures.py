#!/usr/bin/env python3
"""Writes the backup archives of tests/data/backup with Python's zipfile (an independent writer).

mixed-entries.zip: a bare card "Banca.ovn", a card inside a folder "Vecchie/Lavoro.ovn", a text file
"Leggimi.txt" and a folder entry "Vecchie/"; only the bare card is one the wizard restores.
Usage: make_backup_fixtures.py OUTPUT_DIR
"""
import os
import sys
import zipfile

FIXED_TIME = (2020, 5, 17, 10, 30, 0)


def entry(z, name, data):
    info = zipfile.ZipInfo(name, FIXED_TIME)
    info.compress_type = zipfile.ZIP_DEFLATED
    z.writestr(info, data)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', 'data', 'backup')
    os.makedirs(out, exist_ok=True)
    with zipfile.ZipFile(os.path.join(out, 'mixed-entries.zip'), 'w') as z:
        entry(z, 'Banca.ovn', b'scheda della banca\r\n' * 20)
        entry(z, 'Vecchie/', b'')
        entry(z, 'Vecchie/Lavoro.ovn', b'scheda del lavoro\r\n' * 20)
        entry(z, 'Leggimi.txt', b'non una scheda\r\n')
    return 0


if __name__ == '__main__':
    sys.exit(main())
