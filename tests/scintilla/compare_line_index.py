#!/usr/bin/env python3
"""Runs line_index built against upstream Scintilla and against ours and
checks that every document has the same lines and bytes in both.

  compare_line_index.py UPSTREAM PATCHED
"""

import os
import subprocess
import sys


def documents(binary):
    result = subprocess.run([binary], capture_output=True, text=True, timeout=600)
    if result.returncode != 0:
        sys.exit("%s ended with %d:\n%s" % (os.path.basename(binary), result.returncode,
                                            result.stderr))
    return result.stdout.splitlines()


def main():
    upstream, patched = sys.argv[1:3]
    expected = documents(upstream)
    actual = documents(patched)
    failures = ["upstream: %s\nours:     %s" % (want, got)
                for want, got in zip(expected, actual) if want != got]
    if len(expected) != len(actual):
        failures.append("upstream fills %d documents, ours %d" % (len(expected), len(actual)))
    for failure in failures[:10]:
        print(failure)
    if failures:
        print("%d of %d documents differ" % (len(failures), len(expected)))
        return 1
    print("%d documents have the same lines and bytes as upstream's" % len(expected))
    return 0


if __name__ == "__main__":
    sys.exit(main())
