#!/usr/bin/env python3
"""Fails when a file under src/ includes a header of a layer it may not use,
when the tool reaches past the public headers into the library, or when the
Python package calls a function that the public headers do not declare.

The layers and what each folder may include are those of docs/architecture.md;
keep the two together. Only quoted includes of the project are checked:
"folder/file.h" for headers under src/, and the public headers of include/.
The tool (tools/) may include its own headers, the public ones and the few
headers of src/ that hold what hosts share with the library (SHARED_WITH_HOSTS).
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
SRC = ROOT / "src"
PUBLIC = {p.name for p in (ROOT / "include").glob("*.h")}
# The nine functions' header is also the public home of the rules' values (the
# unreached distance, the directions), which src/base/rules.h takes from it.
RULES_HEADER = "viapath.h"

EVERYTHING = {"base", "network", "paths", "files", "platform", "platform/posix",
              "platform/win32", "engine", "ext", "jobs", "geo", "hierarchy", "public", "rules"}
# The part of the tree a header belongs to -> the parts whose headers it may include.
MAY_INCLUDE = {
    "base": {"base", "rules"},
    "network": {"base", "network"},
    "paths": {"base", "network", "paths"},
    "geo": {"base", "geo"},
    # The hierarchy reads a network's array form; the search never sees it.
    "hierarchy": {"base", "network", "hierarchy", "platform"},
    "jobs": {"base", "network", "paths", "jobs", "platform"},
    # The platform's interface headers (platform/*.h) stand alone; the jobs,
    # files and hierarchy layers call them and the platform folders implement
    # them.
    "platform": {"platform"},
    "files": {"base", "network", "paths", "jobs", "files", "platform"},
    "platform/posix": {"base", "files", "platform", "platform/posix"},
    "platform/win32": {"base", "files", "platform", "platform/win32"},
    "engine": EVERYTHING,
    "ext": EVERYTHING,
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)

TOOLS = ROOT / "tools"
PYTHON_PACKAGE = ROOT / "bindings" / "python" / "viapath"
# The rules and file layouts that the tool shares with the library instead of
# copying them (docs/architecture.md names the same).
SHARED_WITH_HOSTS = {"base/rules.h", "base/little_endian.h", "files/topology_format.h",
                     "geo/sphere.h"}
DECLARED = re.compile(r"VIAPATH_CALL\s*\*?\s*(\w+)\s*\(")
# The functions the package binds: ("Name", restype, [argtypes]) in its
# tables, and "viapath_..." names wherever they are looked up.
BOUND = re.compile(r"""\(\s*"(\w+)",\s*_\w+,\s*\[|["'](viapath_[a-z0-9_]+)["']""")


def part_of(relative):
    """The layer of a path relative to src/ ("files/table_export.h" -> "files")."""
    parts = pathlib.PurePosixPath(relative).parts
    if len(parts) >= 3 and parts[0] == "platform":
        return "platform/" + parts[1]
    return parts[0] if len(parts) >= 2 else None


def check_tool(problems):
    """The tool's quoted includes: its own, the public headers, or the shared ones."""
    for path in sorted(TOOLS.rglob("*")):
        if path.suffix not in {".h", ".cpp"}:
            continue
        source = path.relative_to(ROOT).as_posix()
        for target in INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
            if (path.parent / target).is_file() or (TOOLS / "src" / target).is_file():
                continue
            if target in PUBLIC or target in SHARED_WITH_HOSTS:
                continue
            if (SRC / target).is_file():
                problems.append(f"{source}: the tool may not include the library's \"{target}\"")
            else:
                problems.append(f"{source}: includes unknown \"{target}\"")


def check_python_package(problems):
    """Every function the package binds is declared in a public header."""
    declared = set()
    for header in (ROOT / "include").glob("*.h"):
        declared |= set(DECLARED.findall(header.read_text(encoding="utf-8")))
    for path in sorted(PYTHON_PACKAGE.rglob("*.py")):
        for table_name, looked_up in BOUND.findall(path.read_text(encoding="utf-8")):
            name = table_name or looked_up
            # A prefix the package completes ("viapath_net_" + name) is no name.
            if name not in declared and not name.endswith("_"):
                problems.append(f"{path.relative_to(ROOT).as_posix()}: binds {name}, "
                                "which no public header declares")


def main():
    problems = []
    check_tool(problems)
    check_python_package(problems)
    for path in sorted(SRC.rglob("*")):
        if path.suffix not in {".h", ".cpp", ".rc"}:
            continue
        source = path.relative_to(SRC).as_posix()
        layer = part_of(source)
        allowed = MAY_INCLUDE.get(layer)
        if allowed is None:
            problems.append(f"src/{source}: folder not in the layer table")
            continue
        for target in INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
            if target == RULES_HEADER:
                used = "rules"
            elif target in PUBLIC:
                used = "public"
            elif (SRC / target).is_file():
                used = part_of(target)
            elif (path.parent / target).is_file():
                continue  # a file beside it, as viapath.rc includes resource.h
            else:
                problems.append(f"src/{source}: includes unknown \"{target}\"")
                continue
            if used not in allowed:
                problems.append(f"src/{source}: {layer} may not include \"{target}\" ({used})")
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} problem(s) against the layers of docs/architecture.md")
        return 1
    print("includes and bindings follow the layers of docs/architecture.md")
    return 0


if __name__ == "__main__":
    sys.exit(main())
