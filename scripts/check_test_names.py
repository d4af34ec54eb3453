#!/usr/bin/env python3
"""Fails when a unit test is not where its name says.

tests/unit/LAYER/NAME_test.cpp holds the tests of the library layer src/LAYER
(tests/unit/support holds shared helpers and no tests), and every GoogleTest
suite in it is NAME in CamelCase, alone or followed by a qualifier in CamelCase:
table_export_test.cpp holds TableExport, TableExportButton, ... So a failing
test's name leads to its file, and a file's name to its suites.

usage: check_test_names.py [--self-test]
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
UNIT = ROOT / "tests" / "unit"
SUITE = re.compile(r"^\s*(?:TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\(\s*(\w+)\s*,", re.M)


def camel(stem):
    return "".join(part[:1].upper() + part[1:] for part in stem.split("_"))


def suite_fits(suite, stem):
    """Whether SUITE is the file's CamelCase name, or that name and a qualifier."""
    name = camel(stem)
    return suite == name or (suite.startswith(name) and suite[len(name)].isupper())


def problems():
    layers = {p.name for p in (ROOT / "src").iterdir() if p.is_dir()}
    found = []
    for path in sorted(UNIT.rglob("*")):
        if path.is_dir() or path.suffix not in (".cpp", ".h"):
            continue
        where = path.relative_to(ROOT)
        folder = path.parent.relative_to(UNIT).parts
        if len(folder) != 1 or folder[0] not in layers | {"support"}:
            found.append("%s: not in a folder named after a layer of src/ (or support)" % where)
            continue
        suites = sorted(set(SUITE.findall(path.read_text(encoding="utf-8"))))
        if folder[0] == "support" or not path.name.endswith("_test.cpp"):
            if suites:
                found.append("%s: tests belong in a LAYER/NAME_test.cpp file" % where)
            continue
        stem = path.name[:-len("_test.cpp")]
        found += ["%s: suite %s is not %s or %s followed by a qualifier"
                  % (where, s, camel(stem), camel(stem)) for s in suites if not suite_fits(s, stem)]
    return found


def self_test():
    cases = [("TableExport", "table_export", True), ("TableExportButton", "table_export", True),
             ("TableExporter", "table_export", False), ("Search", "search_edge", False),
             ("KdTree", "kd_tree", True), ("ExtInterfaceThreads", "ext_interface", True),
             ("Differential", "differential", True), ("Table", "table_export", False)]
    wrong = [c for c in cases if suite_fits(c[0], c[1]) != c[2]]
    for suite, stem, fits in wrong:
        print("self-test: %s in %s_test.cpp should %sfit" % (suite, stem, "" if fits else "not "))
    return not wrong


def main():
    if not self_test():
        return 1
    if "--self-test" in sys.argv[1:]:
        return 0
    found = problems()
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
