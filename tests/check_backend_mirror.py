#!/usr/bin/env python3
"""Checks the backends against their contract, kit/backend.h.

    check_backend_mirror.py SOURCE_DIR

kit/backend.h has a section for each file that both backends have, listing
the kit.h operations (using kit::NAME;) and the release steps (declared
there) that the file defines; a section for the operations that the core
defines; and a section naming the headers of kit/core and kit/os that a
backend may include. This check fails unless:
- every operation of kit/include/kit/kit.h is listed in exactly one section,
  and every name listed is one of kit.h's or a step declared there;
- each backend (kit/qt, kit/win32) defines each operation and step of a
  file's section exactly once, in its file of that name;
- a backend defines nothing else in namespace kit or kit::backend, and
  nothing at all in kit::core or kit::os;
- the core defines each of its section's operations in one of its files,
  nothing else in namespace kit, and no backend defines them;
- a backend includes no header of kit/core or kit/os but those listed.
Prints where each operation is.
"""

import os
import re
import sys

BACKENDS = ("qt", "win32")
CORE_SECTION = "the core"
UP_SECTION = "up into the core"

# A declaration: a return type and a name at the start of a line, then the
# parameters and a semicolon.
DECLARATION = re.compile(r"^[A-Za-z][\w:<>\s*&]*?\b(\w+)\(([^;{}()]|\([^()]*\))*\)\s*;", re.M)
# A definition: the same at column 0 with a body instead of the semicolon;
# the name may be qualified.
DEFINITION = re.compile(r"^(?![\s#}/])[^\n;{}()]*?\b([\w:]+)\(([^;{}()]|\([^()]*\))*\)\s*\{", re.M)
SECTION = re.compile(r"^// -+ (.+)$")
USING = re.compile(r"^using kit::(\w+);$")
OFFERED = re.compile(r"^//\s+(kit/(?:core|os)/\w+\.h)\b")
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"](kit/(?:core|os)/[^">]+)[">]', re.M)


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def namespaces_by_line(text):
    """The namespace that each line is in, from Google style's opening lines
    and closing comments."""
    namespaces, stack = [], []
    for line in text.split("\n"):
        opening = re.match(r"namespace ([\w:]*) ?\{", line)
        if opening:
            stack.append(opening.group(1))
        elif re.match(r"\}\s*// namespace", line) and stack:
            stack.pop()
        namespaces.append("::".join(stack))
    return namespaces


def functions(path, pattern):
    """(namespace, name) of each function that the file declares or defines,
    a qualified name's qualifier joined to its namespace. An unnamed
    namespace adds an empty part ("kit::" for one inside kit)."""
    text = read(path)
    namespaces = namespaces_by_line(text)
    code = re.sub(r"//[^\n]*", "", text)  # comments end at their line: the lines stay
    found = []
    for m in pattern.finditer(code):
        namespace = namespaces[code[: m.start()].count("\n")]
        *qualifier, name = m.group(1).lstrip(":").split("::")
        if qualifier:
            namespace = "::".join(([namespace] if namespace else []) + qualifier)
        found.append((namespace, name))
    return found


def contract(path):
    """{section: [names]} of kit/backend.h, the steps it declares, and the
    headers it offers a backend."""
    sections, steps, offered = {}, set(), []
    text = read(path)
    namespaces = namespaces_by_line(text)
    by_line = []
    current = None
    for number, line in enumerate(text.split("\n")):
        heading = SECTION.match(line)
        if heading:
            current = heading.group(1).strip()
            sections.setdefault(current, [])
        using = USING.match(line)
        if using:
            sections.setdefault(current, []).append(using.group(1))
        listed = OFFERED.match(line)
        if listed and current == UP_SECTION:
            offered.append(listed.group(1))
        by_line.append(current)
    code = re.sub(r"//[^\n]*", "", text)
    for m in DECLARATION.finditer(code):
        line = code[: m.start()].count("\n")
        if namespaces[line] == "kit::backend":
            sections.setdefault(by_line[line], []).append(m.group(1))
            steps.add(m.group(1))
    return sections, steps, offered


def definitions(folder):
    """{(namespace, name): [file names]} of the functions that the folder's
    .cpp files define in namespace kit, kit::backend, kit::core or kit::os."""
    found = {}
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".cpp"):
            continue
        for namespace, function in functions(os.path.join(folder, name), DEFINITION):
            if namespace in ("kit", "kit::backend", "kit::core", "kit::os"):
                found.setdefault((namespace, function), []).append(name)
    return found


def main():
    root = sys.argv[1]
    kit_h = os.path.join(root, "kit", "include", "kit", "kit.h")
    operations = [name for namespace, name in functions(kit_h, DECLARATION)
                  if namespace == "kit"]
    sections, steps, offered = contract(os.path.join(root, "kit", "backend.h"))
    files = [s for s in sections if s.endswith(".cpp")]
    problems = []

    # Every operation in exactly one section, and nothing else listed.
    listed = {}
    for section in files + [CORE_SECTION]:
        for name in sections.get(section, []):
            listed.setdefault(name, []).append(section)
    for op in operations:
        if not listed.get(op):
            problems.append("%s: no section of kit/backend.h lists it" % op)
        elif len(listed[op]) > 1:
            problems.append("%s: listed in several sections, %s" % (op, ", ".join(listed[op])))
    for name, places in sorted(listed.items()):
        if name not in operations and name not in steps:
            problems.append("%s: listed in %s, but no operation of kit.h" % (name, places))
    for section in sections:
        if section not in files and section not in (CORE_SECTION, UP_SECTION):
            problems.append("kit/backend.h has a section \"%s\", which names no backend file"
                            % section)

    # What each backend defines, file by file.
    for backend in BACKENDS:
        folder = os.path.join(root, "kit", backend)
        defined = definitions(folder)
        owner = {}
        for section in files:
            if not os.path.exists(os.path.join(folder, section)):
                problems.append("%s has no %s, which kit/backend.h names" % (backend, section))
            for name in sections[section]:
                namespace = "kit::backend" if name in steps else "kit"
                owner[(namespace, name)] = section
                places = defined.get((namespace, name), [])
                if places != [section]:
                    problems.append("%s: defined in %s %s, not once in %s"
                                    % (name, backend, places or "nowhere", section))
        for (namespace, name), places in sorted(defined.items()):
            for place in places:
                if owner.get((namespace, name)) != place:
                    problems.append("%s/%s defines %s::%s, which kit/backend.h does not list for it"
                                    % (backend, place, namespace, name))

    # What the core defines.
    core = definitions(os.path.join(root, "kit", "core"))
    for op in sections.get(CORE_SECTION, []):
        if len(core.get(("kit", op), [])) != 1:
            problems.append("%s: defined in core %s, not in one file" % (op, core.get(("kit", op))))
    for (namespace, name), places in sorted(core.items()):
        if namespace == "kit" and name not in sections.get(CORE_SECTION, []):
            problems.append("core/%s defines kit::%s, which kit/backend.h does not list as the "
                            "core's" % (places[0], name))

    # What a backend includes of the core and the system layer.
    for header in offered:
        if not os.path.exists(os.path.join(root, header)):
            problems.append("kit/backend.h offers %s, which does not exist" % header)
    for backend in BACKENDS:
        folder = os.path.join(root, "kit", backend)
        for name in sorted(os.listdir(folder)):
            if not name.endswith((".cpp", ".h")):
                continue
            for header in INCLUDE.findall(read(os.path.join(folder, name))):
                if header not in offered:
                    problems.append("%s/%s includes %s, which kit/backend.h does not offer"
                                    % (backend, name, header))

    for op in operations + sorted(steps):
        section = (listed.get(op) or ["?"])[0]
        if section == CORE_SECTION:
            print("%-24s core/%s" % (op, ", core/".join(core.get(("kit", op), ["?"]))))
        else:
            print("%-24s %s" % (op, " ".join("%s/%s" % (b, section) for b in BACKENDS)))
    if problems:
        print("\nThe backends do not keep kit/backend.h:\n  " + "\n  ".join(problems))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
