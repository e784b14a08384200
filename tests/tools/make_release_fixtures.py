#!/usr/bin/env python3
"""Writes the release fixtures of the update tests, independently of the update code.

Usage: make_release_fixtures.py OUTPUT_FOLDER   (tests/data/updater)

Each folder below OUTPUT_FOLDER/releases is what an update server publishes under /download/Update:
"Data.txt", "Tarvonel.manifest", "Tarvonel.sig" and "Tarvonel.rar". The manifest is written here from
its documented line format, hashed with hashlib, the archive written with zipfile (or packed by hand
for the names zipfile refuses to write), and the manifest signed with Ed25519 from the `cryptography`
package (Debian 12: python3-cryptography). The keys are TEST keys made from fixed seeds; they never
sign a real release. OUTPUT_FOLDER/release-folder is a release as a maker keeps it, for the signing
tool. Running the script again writes the same bytes.
"""
import hashlib
import io
import os
import shutil
import stat
import struct
import sys
import zipfile
import zlib

from cryptography.hazmat.primitives import serialization
from cryptography.hazmat.primitives.asymmetric.ed25519 import Ed25519PrivateKey

TEST_SEED = hashlib.sha256(b'tarvonel update test key').digest()
OTHER_SEED = hashlib.sha256(b'tarvonel update other key').digest()
DATE_TIME = (2025, 3, 14, 10, 20, 30)
DAY = '2025-03-14'
RELEASE = 6  # the tests install over release 5

FILES = {
    'Tarvonel': (b'#!/bin/sh\necho "Tarvonel release 6"\n', 0o755),
    'Updater': (b'#!/bin/sh\necho "Updater release 6"\n', 0o755),
    'Tips.ini': (b'[Tips]\r\nTip1=Release 6 tip\r\n', 0o644),
    'Dizionari/Italiano/ItA.lxd': (bytes(range(0x41, 0x5b)) * 3, 0o644),
}
NOTES = b'Novit\xe0 della versione 6\r\nCorrezioni varie\r\n'  # Windows-1252: "Novita" with a grave accent


def key(seed):
    return Ed25519PrivateKey.from_private_bytes(seed)


def public_hex(seed):
    return key(seed).public_key().public_bytes(serialization.Encoding.Raw, serialization.PublicFormat.Raw).hex()


def sha256(data):
    return hashlib.sha256(data).hexdigest()


def manifest_bytes(files, archive, release=RELEASE, day=DAY, product='Tarvonel', line_end='\n'):
    lines = ['TARVONEL-MANIFEST 1', 'product ' + product, 'release %d' % release, 'date ' + day,
             'archive %d %s' % (len(archive), sha256(archive))]
    for path in sorted(files, key=lambda p: p.encode('ascii')):
        data, mode = files[path]
        lines.append('file %04o %d %s %s' % (mode, len(data), sha256(data), path))
    lines.append('end')
    return (line_end.join(lines) + line_end).encode('ascii')


def zip_bytes(entries):
    """entries: (name, data, unix mode) with zipfile; names are kept as given."""
    out = io.BytesIO()
    with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as z:
        for name, data, mode in entries:
            info = zipfile.ZipInfo(name, DATE_TIME)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 3
            info.external_attr = mode << 16
            z.writestr(info, data)
    return out.getvalue()


def raw_zip(entries):
    """A stored-method archive packed by hand, for names zipfile would change ("/..." or "\\")."""
    local = b''
    central = b''
    for name, data in entries:
        raw = name.encode('ascii')
        crc = zlib.crc32(data) & 0xFFFFFFFF
        header = struct.pack('<IHHHHHIIIHH', 0x04034B50, 20, 0, 0, 0, 0, crc, len(data), len(data), len(raw), 0)
        central += struct.pack('<IHHHHHHIIIHHHHHII', 0x02014B50, 20, 20, 0, 0, 0, 0, crc, len(data), len(data),
                               len(raw), 0, 0, 0, 0, 0, len(local)) + raw
        local += header + raw + data
    end = struct.pack('<IHHHHIIH', 0x06054B50, 0, 0, len(entries), len(entries), len(central), len(local), 0)
    return local + central + end


def release_entries(files):
    return [(path, data, stat.S_IFREG | mode) for path, (data, mode) in sorted(files.items())]


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


def publish(root, name, archive, manifest=None, signature=None, seed=TEST_SEED, descriptor_day=DAY):
    folder = os.path.join(root, 'releases', name)
    if manifest is None:
        manifest = manifest_bytes(FILES, archive)
    if signature is None:
        signature = key(seed).sign(manifest)
    write(folder, 'Data.txt', descriptor_day.encode('ascii') + b'\r\n' + NOTES)
    write(folder, 'Tarvonel.manifest', manifest)
    write(folder, 'Tarvonel.sig', signature)
    write(folder, 'Tarvonel.rar', archive)


def flip(data, position, bit=0x01):
    changed = bytearray(data)
    changed[position] ^= bit
    return bytes(changed)


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    root = sys.argv[1]
    shutil.rmtree(os.path.join(root, 'releases'), ignore_errors=True)
    shutil.rmtree(os.path.join(root, 'release-folder'), ignore_errors=True)

    write(root, 'test-key.private', ('TARVONEL-ED25519-PRIVATE-KEY\n%s\n%s\n' % (TEST_SEED.hex(), public_hex(TEST_SEED))).encode())
    write(root, 'test-key.public', (public_hex(TEST_SEED) + '\n').encode())

    archive = zip_bytes(release_entries(FILES))
    manifest = manifest_bytes(FILES, archive)
    publish(root, 'valid', archive)

    # Tampered in transit: one bit of each of the three files.
    publish(root, 'manifest-bit', archive, manifest=flip(manifest, manifest.index(b'release') + 8),
            signature=key(TEST_SEED).sign(manifest))
    publish(root, 'signature-bit', archive, signature=flip(key(TEST_SEED).sign(manifest), 17, 0x10))
    publish(root, 'archive-bit', flip(archive, len(archive) // 2), manifest=manifest)
    publish(root, 'wrong-key', archive, seed=OTHER_SEED)
    publish(root, 'short-signature', archive, signature=key(TEST_SEED).sign(manifest)[:63])

    # Signed, but not a release this installation takes.
    publish(root, 'equal-release', archive, manifest=manifest_bytes(FILES, archive, release=5))
    publish(root, 'older-release', archive, manifest=manifest_bytes(FILES, archive, release=4))
    publish(root, 'wrong-day', archive, manifest=manifest_bytes(FILES, archive, day='2025-03-15'))
    publish(root, 'crlf-manifest', archive, manifest=manifest_bytes(FILES, archive, line_end='\r\n'))

    # Signed archives whose entries do not match their manifest.
    extra = zip_bytes(release_entries(FILES) + [('Extra.txt', b'not listed\n', stat.S_IFREG | 0o644)])
    publish(root, 'extra-entry', extra, manifest=manifest_bytes(FILES, extra))
    fewer = {p: v for p, v in FILES.items() if p != 'Tips.ini'}
    missing = zip_bytes(release_entries(fewer))
    publish(root, 'missing-entry', missing, manifest=manifest_bytes(FILES, missing))
    changed = dict(FILES, **{'Tips.ini': (b'[Tips]\r\nTip1=Another tip\r\n', 0o644)})
    different = zip_bytes(release_entries(changed))
    publish(root, 'different-entry', different, manifest=manifest_bytes(FILES, different))
    onto_ini = zip_bytes(release_entries(FILES) + [('Tarvonel.ini', b'[hostile]\r\n', stat.S_IFREG | 0o644)])
    publish(root, 'entry-onto-ini', onto_ini, manifest=manifest_bytes(FILES, onto_ini))
    with_card = dict(FILES, **{'Schede/evil.ovn': (b'not a card\n', 0o644)})
    into_schede = zip_bytes(release_entries(with_card))
    publish(root, 'entry-into-schede', into_schede, manifest=manifest_bytes(with_card, into_schede))

    # Hostile archives: names that leave the folder, a symlink, a name given twice.
    base = [(path, data) for path, (data, _) in sorted(FILES.items())]
    for name, hostile in (('hostile-dotdot', '../evil.txt'), ('hostile-absolute', '/tmp/tarvonel-evil.txt'),
                          ('hostile-backslash', '..\\evil.txt'), ('hostile-nested-dotdot', 'Dizionari/../../evil.txt')):
        packed = raw_zip(base + [(hostile, b'evil\n')])
        publish(root, name, packed, manifest=manifest_bytes(FILES, packed))
    link_files = dict(FILES, **{'Tips.ini': (b'/etc/passwd', 0o644)})
    linked = zip_bytes([e for e in release_entries(FILES) if e[0] != 'Tips.ini'] +
                       [('Tips.ini', b'/etc/passwd', stat.S_IFLNK | 0o777)])
    publish(root, 'hostile-symlink', linked, manifest=manifest_bytes(link_files, linked))
    twice = raw_zip(base + [('Tarvonel', FILES['Tarvonel'][0])])
    publish(root, 'hostile-duplicate', twice, manifest=manifest_bytes(FILES, twice))

    # A release as the maker keeps it, for the signing tool.
    for path, (data, mode) in FILES.items():
        target = os.path.join(root, 'release-folder', path)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, 'wb') as f:
            f.write(data)
        os.chmod(target, mode)
    return 0


if __name__ == '__main__':
    sys.exit(main())
