#!/usr/bin/env python3
"""Fails when a shell script of the project pipes into a reader that may stop early.

Under `set -o pipefail` a pipeline fails when any of its commands fails, and a
writer whose reader has quit (grep -q or grep -m at its first match, head after
its lines) dies of SIGPIPE: the check then fails or passes by the scheduler's
whim. Such readers must read a file or a captured string instead, for example
`grep -q PATTERN <<<"$(cmd)"` or `out=$(cmd)` first. The rule holds in every
script, with or without pipefail, so that none becomes a trap when it is added.

usage: check_pipes.py [--self-test] [FILE...]   (default: the project's scripts)
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
FOLDERS = ("scripts", "tests", ".ci", "bench", "tools")

# A pipe (not `||`) into grep with -q, -m or -l among its options, or into head.
EARLY_READER = re.compile(
    r"(?<!\|)\|(?!\|)\s*(?:grep(?:\s+-\w*)*?\s+-\w*[qml]\w*\b|grep\s+--(?:quiet|silent|max-count)"
    r"|head\b)")

# (line, whether it must be refused). A single pipe is written PIPE so that
# this table is not itself a line that a scan of the scripts refuses.
CASES = [(line.replace("PIPE", "|"), refused) for line, refused in [
    ('ldd "$1" PIPE grep -q "libviapath.so"', True),
    ("dpkg --print-foreign-architectures PIPE grep -qx i386 || true", True),
    ("grep -E 'x' log PIPE head -20 || true", True),
    ("c++ --version PIPE head -1", True),
    ("unzip -l z PIPE sed 1,3d PIPE head -n -2", True),
    ("x PIPE grep -E -m 3 y", True),
    ("x PIPE grep --quiet y", True),
    ("x PIPEgrep -lr y .", True),
    ('grep -q "x" <<<"$(ldd "$1")"', False),
    ("a || grep -q x file", False),
    ("x PIPE grep -v y PIPE sort", False),
    ("x PIPE grep -E 'qPIPEm' PIPE wc -l", False),
    ("# a comment: ldd PIPE grep -q", False),
    ("cut -d. -f2 PIPE tail -1", False),
    ("ldd x PIPE\n    grep -q y", True),
]]


def offending(line):
    code = line.split("#", 1)[0] if line.lstrip().startswith("#") else line
    return bool(EARLY_READER.search(code))


def logical_lines(text):
    """(first line number, line) with pipelines continued over `|` or `\\` joined."""
    pending, start = "", 0
    for number, line in enumerate(text.splitlines(), 1):
        if not pending:
            start = number
        pending += line
        if line.rstrip().endswith(("|", "\\")) and not line.rstrip().endswith("||"):
            pending = pending.rstrip().rstrip("\\") + " "
            continue
        yield start, pending
        pending = ""
    if pending:
        yield start, pending


def scripts():
    for folder in FOLDERS:
        for path in sorted((ROOT / folder).rglob("*")):
            if not path.is_file() or "build" in path.relative_to(ROOT).parts:
                continue
            if path.suffix == ".sh" or (path.suffix == "" and _is_shell(path)):
                yield path


def _is_shell(path):
    first = path.read_bytes()[:200].split(b"\n", 1)[0]
    return first.startswith(b"#!") and b"sh" in first.split(b"/")[-1]


def self_test():
    wrong = [(line, want) for line, want in CASES
             if any(offending(l) for _, l in logical_lines(line)) != want]
    for line, want in wrong:
        print("check_pipes self-test: %r should %sbe refused" % (line, "" if want else "not "))
    return not wrong


def main(argv):
    if "--self-test" in argv:
        return 0 if self_test() else 1
    if not self_test():
        return 1
    paths = [pathlib.Path(a) for a in argv] or list(scripts())
    found = 0
    for path in paths:
        for number, line in logical_lines(path.read_text(encoding="utf-8")):
            if offending(line):
                found += 1
                name = path.relative_to(ROOT) if ROOT in path.parents else path
                print("%s:%d: a pipe into a reader that may stop early: %s"
                      % (name, number, line.strip()))
    if found:
        print("read a file or a captured string instead (grep -q X <<<\"$(cmd)\")")
    print("check_pipes: %d scripts, %d early readers" % (len(paths), found))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
