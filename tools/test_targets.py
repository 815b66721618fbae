#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Prints the build targets that the tests of some labels run, one a line, for scripts/test:
# tests_for_<label> for each label CMake registered (GoogleTest and benchmark binaries), and
# the binaries of this build tree that plain CTest cases of those labels name in their
# commands (or are named after, when not built yet). Prints "all" when a test binary not
# built yet cannot be placed (build everything); nothing when the tests need no binary.
#   tools/test_targets.py <build dir> <label regex>...
import json
import os
import re
import subprocess
import sys


def selected(test_labels, patterns):
    # As ctest -L given several times: every pattern matches one of the test's labels.
    return all(any(re.search(p, label) for label in test_labels) for p in patterns)


def build_all():
    print("all")
    return 0


def main():
    build_dir, patterns = os.path.realpath(sys.argv[1]), sys.argv[2:]
    if not patterns:
        return build_all()
    registered = {}  # label -> its test binaries
    with open(os.path.join(build_dir, "test-labels.txt"), encoding="utf-8") as f:
        for line in f:
            label, _, binaries = line.partition(":")
            registered[label.strip()] = set(binaries.split())
    known_binaries = set().union(*registered.values())
    listing = subprocess.run(
        ["ctest", "--test-dir", build_dir, "-N", "--show-only=json-v1"],
        check=True, capture_output=True, text=True).stdout
    targets = subprocess.run(
        ["ninja", "-C", build_dir, "-t", "targets", "all"],
        check=True, capture_output=True, text=True).stdout
    target_names = {line.split(":")[0] for line in targets.splitlines()}

    wanted = {"tests_for_" + label for label in registered
              if any(re.search(p, label) for p in patterns)}
    for test in json.loads(listing)["tests"]:
        # An unbuilt discovered binary stands as <binary>_NOT_BUILT, without its labels.
        if test["name"].endswith("_NOT_BUILT"):
            if test["name"][: -len("_NOT_BUILT")] not in known_binaries:
                return build_all()
            continue
        labels = []
        for prop in test.get("properties", []):
            if prop["name"] == "LABELS":
                labels = prop["value"]
        if not labels or not selected(labels, patterns):
            continue
        if "command" not in test:
            # ctest leaves out a command it cannot find yet: a binary named as its test.
            if test["name"] not in target_names:
                return build_all()
            wanted.add(test["name"])
        for arg in test.get("command", []):
            path = os.path.realpath(arg) if os.path.isabs(arg) else ""
            if path.startswith(build_dir + os.sep) and os.path.basename(path) in target_names:
                wanted.add(os.path.basename(path))
    print("\n".join(sorted(wanted)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
