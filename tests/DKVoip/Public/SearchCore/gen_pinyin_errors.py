#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Bad Unihan input stops tools/gen_pinyin.py with status 2 and a message that says why."""

import bz2
import os
import subprocess
import sys
import tempfile

GENERATOR = sys.argv[1]

CASES = [  # (what, Unihan text or None for a missing file, expected message part)
    ("missing file", None, "Unihan readings are missing"),
    ("unparsable line", "U+4E00\tkMandarin\tyi\nbroken\n", "line 2: cannot parse"),
    ("unparsable reading", "U+4E00\tkXHC1983\tnot-a-location\n", "line 1: cannot parse"),
    ("first letter outside the table", "U+4E00\tkMandarin\tvi\n", "first letter 'v'"),
]


def run(text, folder):
    path = os.path.join(folder, "Unihan_Readings.txt.bz2")
    if text is not None:
        with open(path, "wb") as stream:
            stream.write(bz2.compress(text.encode("utf-8")))
    return subprocess.run([GENERATOR, "--check", "--unihan", path], capture_output=True,
                          text=True, check=False)


def main():
    failures = 0
    for what, text, message in CASES:
        with tempfile.TemporaryDirectory() as folder:
            result = run(text, folder)
        if result.returncode != 2 or message not in result.stderr:
            print(f"{what}: status {result.returncode}, stderr {result.stderr!r}")
            failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
