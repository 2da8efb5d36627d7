#!/usr/bin/env python3
"""Checks that the two backends mirror each other.

    check_backend_mirror.py SOURCE_DIR

Every operation of kit/kit.h and every step of kit/backend.h is defined
exactly once: in one file of kit/core, or else in each backend (kit/qt,
kit/win32), in the file of the same name. Prints where each one is, and
fails on any that is missing, doubled, defined by the core and a backend,
or in differently named files of the two backends. Fails too when a
backend includes a core or system-layer header that kit/backend.h does not.
"""

import os
import re
import sys

BACKENDS = ("qt", "win32")

# A declaration: a return type and a name at the start of a line, then the
# parameters and a semicolon.
DECLARATION = re.compile(r"^[A-Za-z][\w:<>\s*&]*?\b(\w+)\(([^;{}()]|\([^()]*\))*\)\s*;", re.M)
# A definition: the same at column 0, with a body instead of the semicolon.
DEFINITION = re.compile(r"^(?![\s#}/])[^\n;{}()]*?\b(\w+)\(([^;{}()]|\([^()]*\))*\)\s*\{", re.M)


def without_comments(text):
    return re.sub(r"//[^\n]*", "", text)


def functions(path, of_namespace):
    """The functions that a file declares (in a header) or defines (in a
    source file) right inside that namespace, as "kit" or "kit::backend"."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    # The namespace that each line is in, from Google style's opening lines
    # and closing comments.
    namespaces, stack = [], []
    for line in text.split("\n"):
        opening = re.match(r"namespace ([\w:]*) ?\{", line)
        if opening:
            stack.append(opening.group(1))
        elif re.match(r"\}\s*// namespace", line) and stack:
            stack.pop()
        namespaces.append("::".join(stack))
    pattern = DECLARATION if path.endswith(".h") else DEFINITION
    code = without_comments(text)  # comments end at their line: the lines stay
    found = []
    for m in pattern.finditer(code):
        line = code[: m.start()].count("\n")
        if namespaces[line] == of_namespace:
            found.append(m.group(1))
    return found


def definitions(folder):
    """{name: [file names]} of the operations and steps that the folder's
    .cpp files define."""
    found = {}
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".cpp"):
            continue
        path = os.path.join(folder, name)
        for function in functions(path, "kit") + functions(path, "kit::backend"):
            found.setdefault(function, []).append(name)
    return found


def main():
    root = sys.argv[1]
    operations = (functions(os.path.join(root, "kit", "include", "kit", "kit.h"), "kit")
                  + functions(os.path.join(root, "kit", "backend.h"), "kit::backend"))
    core = definitions(os.path.join(root, "kit", "core"))
    backends = {b: definitions(os.path.join(root, "kit", b)) for b in BACKENDS}

    problems = []
    for op in operations:
        where = {b: backends[b].get(op, []) for b in BACKENDS}
        if op in core:
            if len(core[op]) != 1 or any(where.values()):
                problems.append("%s: core %s, %s" % (op, core[op], where))
            else:
                print("%-24s core/%s" % (op, core[op][0]))
        elif any(len(files) != 1 for files in where.values()) or len(set(sum(where.values(), []))) != 1:
            problems.append("%s: %s" % (op, ", ".join("%s %s" % (b, where[b]) for b in BACKENDS)))
        else:
            print("%-24s %s" % (op, " ".join("%s/%s" % (b, where[b][0]) for b in BACKENDS)))
    with open(os.path.join(root, "kit", "backend.h"), encoding="utf-8") as f:
        offered = set(re.findall(r'#include "(kit/(?:core|os)/[\w.]+)"', f.read()))
    for backend in BACKENDS:
        folder = os.path.join(root, "kit", backend)
        for name in sorted(os.listdir(folder)):
            with open(os.path.join(folder, name), encoding="utf-8") as f:
                for header in re.findall(r'#include "(kit/(?:core|os)/[\w.]+)"', f.read()):
                    if header not in offered:
                        problems.append("%s/%s includes %s, which kit/backend.h does not offer"
                                        % (backend, name, header))
    if problems:
        print("\nThe backends do not mirror each other:\n  " + "\n  ".join(problems))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
