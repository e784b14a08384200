#!/usr/bin/env python3
"""Fails when a C++ file of the tree differs from what the project's .clang-format makes of it.

Usage: check_format.py CLANG_FORMAT SOURCE_DIR. Looks at src, tests (not its data), fuzz, bench and tools.
"""
import os
import subprocess
import sys

FOLDERS = ('src', 'tests', 'fuzz', 'bench', 'tools')


def sources(top):
    for folder in FOLDERS:
        for root, dirs, files in os.walk(os.path.join(top, folder)):
            dirs[:] = sorted(d for d in dirs if os.path.join(root, d) != os.path.join(top, 'tests', 'data'))
            for name in sorted(files):
                if name.endswith(('.cpp', '.h')):
                    yield os.path.join(root, name)


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    clang_format, top = sys.argv[1], sys.argv[2]
    files = list(sources(top))
    unformatted = []
    for start in range(0, len(files), 50):
        batch = files[start:start + 50]
        for path in batch:
            with open(path, 'rb') as f:
                original = f.read()
            formatted = subprocess.run([clang_format, '--style=file', '--assume-filename=' + path, path],
                                       capture_output=True, check=True, cwd=top).stdout
            if formatted != original:
                unformatted.append(os.path.relpath(path, top))
    for path in unformatted:
        print('%s: not in the project\'s format (run clang-format -i on it)' % path)
    if unformatted:
        print('%d of %d files not formatted' % (len(unformatted), len(files)))
        return 1
    print('%d files formatted' % len(files))
    return 0


if __name__ == '__main__':
    sys.exit(main())
