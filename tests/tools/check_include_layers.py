#!/usr/bin/env python3
"""Fails when a source folder includes a folder above it, or a feature folder includes another feature,
or when a call that has one home in the tree stands outside it (a raw rename, a Qt message box, Qt's own
case folding).

The floors, from the bottom: platform, crypto, archive; card and common (what the two programs share);
appdata (application data without widgets); ui; the feature folders (records, generator, files, contacts, backup), which reach each other only
through host interfaces; shell and updater, side by side on top. Usage: check_include_layers.py SRC_DIR
"""
import os
import re
import sys

FLOOR = {
    'platform': 0, 'crypto': 1, 'archive': 2,
    'card': 3, 'common': 3,
    'appdata': 4,
    'ui': 5,
    'records': 6, 'generator': 6, 'files': 6, 'contacts': 6, 'backup': 6,
    'shell': 7, 'updater': 7,
}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([A-Za-z_]+)/')

# Calls with one home: the pattern, what it is, and the files or folders (relative to SRC_DIR) where it
# may stand.
HOMES = [
    (re.compile(r'::rename\('), '::rename(', ('platform/',)),
    (re.compile(r'\bQMessageBox::'), 'QMessageBox::', ('ui/MessageBoxes.', 'updater/program/')),
    (re.compile(r'\bQt::CaseInsensitive\b'), 'Qt::CaseInsensitive', ('platform/Cp1252.',)),
]


def offences(src):
    found = []
    for top, _, files in os.walk(src):
        rel = os.path.relpath(top, src)
        here = rel.split(os.sep)[0]
        if here not in FLOOR:
            continue
        for name in sorted(files):
            if not name.endswith(('.h', '.cpp', '.hpp', '.cc', '.in')):
                continue
            path = os.path.join(top, name)
            with open(path, encoding='utf-8', errors='replace') as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m or m.group(1) == here or m.group(1) not in FLOOR:
                        continue
                    there = m.group(1)
                    if FLOOR[there] >= FLOOR[here]:
                        found.append('%s:%d: %s/ includes %s/' % (os.path.relpath(path, src), number, here, there))
    return found


def misplaced_calls(src):
    found = []
    for top, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith(('.h', '.cpp', '.hpp', '.cc')):
                continue
            path = os.path.join(top, name)
            rel = os.path.relpath(path, src).replace(os.sep, '/')
            with open(path, encoding='utf-8', errors='replace') as f:
                for number, line in enumerate(f, 1):
                    code = line.split('//', 1)[0]
                    for pattern, what, homes in HOMES:
                        if pattern.search(code) and not rel.startswith(homes):
                            found.append('%s:%d: %s outside %s' % (rel, number, what, ' or '.join(homes)))
    return found


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    found = offences(sys.argv[1])
    for line in found:
        print(line)
    if found:
        print('%d include(s) go up or across' % len(found))
    calls = misplaced_calls(sys.argv[1])
    for line in calls:
        print(line)
    if calls:
        print('%d call(s) outside their homes' % len(calls))
    if found or calls:
        return 1
    print('includes go only down')
    return 0


if __name__ == '__main__':
    sys.exit(main())
