#!/usr/bin/env python3
"""Where the test suite's time goes: runs the CTest tests of a build directory
one at a time, each as CTest would (its command, environment and working
directory), and prints the CPU (user + system) and the wall time of each,
costliest first.

    python3 scripts/test_costs.py build/linux [REGEX]

REGEX selects tests by name as `ctest -R` does; the tests labelled `slow` are
left out, as the `linux` preset leaves them out. Run it pinned to the cores
the suite runs on (`taskset -c 0,1 ...`) so that the figures compare.

Under `ctest -j N` the wall time of the suite is at least the sum of the
tests' wall times divided by N: a test that waits holds a slot as long as one
that computes. The CPU of a process that outlives its test (a daemon a test
leaves to exit on its own) is not counted.
"""
import json
import os
import re
import resource
import subprocess
import sys
import time


def tests_of(build):
    listed = subprocess.run(["ctest", "--show-only=json-v1", "-LE", "slow"], cwd=build,
                            capture_output=True, text=True, check=True)
    return json.loads(listed.stdout)["tests"]


def run_one(test, build):
    """(user s, system s, wall s, exit status) of one test's command."""
    props = {p["name"]: p["value"] for p in test.get("properties", [])}
    env = dict(os.environ)
    for setting in props.get("ENVIRONMENT", []):
        name, value = setting.split("=", 1)
        env[name] = value
    before, started = resource.getrusage(resource.RUSAGE_CHILDREN), time.monotonic()
    done = subprocess.run(test["command"], cwd=props.get("WORKING_DIRECTORY", build), env=env,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    after, wall = resource.getrusage(resource.RUSAGE_CHILDREN), time.monotonic() - started
    return (after.ru_utime - before.ru_utime, after.ru_stime - before.ru_stime, wall,
            done.returncode)


def main(argv):
    if len(argv) not in (2, 3):
        sys.exit(__doc__.strip())
    build = os.path.abspath(argv[1])
    wanted = re.compile(argv[2]) if len(argv) == 3 else None
    rows = []
    for test in tests_of(build):
        if "command" not in test or (wanted and not wanted.search(test["name"])):
            continue
        rows.append(run_one(test, build) + (test["name"],))
    rows.sort(key=lambda r: -(r[0] + r[1]))
    user, system, wall = (sum(r[k] for r in rows) for k in range(3))
    print("%d tests: CPU %.1f s (user %.1f, system %.1f), wall %.1f s; at -j2 at least %.1f s"
          % (len(rows), user + system, user, system, wall, wall / 2))
    print("%7s %7s %7s  %s" % ("cpu", "user", "wall", "test"))
    for u, s, w, status, name in rows:
        print("%7.2f %7.2f %7.2f  %s%s" % (u + s, u, w, name,
                                          "" if status == 0 else "  (exit %d)" % status))
    return 1 if any(r[3] != 0 for r in rows) else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
