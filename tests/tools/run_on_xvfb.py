#!/usr/bin/env python3
"""Runs a test program on a private X server: Xvfb on a free display, the xcb platform, then stops it.

Usage: run_on_xvfb.py PROGRAM [ARGS...]. The program's exit code is the result; a missing Xvfb fails,
since the set-up installs it.
"""
import os
import shutil
import subprocess
import sys


def main():
    if len(sys.argv) < 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    xvfb = shutil.which('Xvfb')
    if not xvfb:
        print('Xvfb is not installed (the set-up installs the package xvfb)', file=sys.stderr)
        return 1
    read_end, write_end = os.pipe()
    server = subprocess.Popen([xvfb, '-displayfd', str(write_end), '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
                              pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    try:
        with os.fdopen(read_end) as numbers:
            display = numbers.readline().strip()
        if not display:
            print('Xvfb did not start', file=sys.stderr)
            return 1
        env = dict(os.environ, DISPLAY=':' + display, QT_QPA_PLATFORM='xcb')
        return subprocess.call(sys.argv[1:], env=env)
    finally:
        server.terminate()
        try:
            server.wait(10)
        except subprocess.TimeoutExpired:
            server.kill()


if __name__ == '__main__':
    sys.exit(main())
