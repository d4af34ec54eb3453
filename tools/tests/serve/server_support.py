"""Starting `viapath serve` on a fixture network and asking it over HTTP, for
the server's tests and its load test (standard library only)."""
import json
import math
import os
import signal
import subprocess
import sys
import tempfile
import urllib.error
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
import support  # noqa: E402

RADIUS = 6371008.8


def convert(name, directory, source_dir=HERE):
    """NAME.gr and NAME.co of source_dir as DIRECTORY/NAME.topo with its coordinates."""
    topo = os.path.join(directory, name + ".topo")
    status, _, err = support.run("convert", os.path.join(source_dir, name + ".gr"), topo,
                                 "--coords", os.path.join(source_dir, name + ".co"))
    if status != 0:
        raise AssertionError("convert failed: " + err)
    return topo


def read_network(name, source_dir=HERE):
    """({node: (lon, lat)}, [(a, b, length)]) straight from the fixture's text files."""
    where, arcs = {}, []
    with open(os.path.join(source_dir, name + ".co")) as f:
        for line in f:
            if line.startswith("v "):
                _, n, x, y = line.split()
                where[int(n)] = (int(x) / 1e6, int(y) / 1e6)
    with open(os.path.join(source_dir, name + ".gr")) as f:
        for line in f:
            if line.startswith("a "):
                _, a, b, w = line.split()
                arcs.append((int(a), int(b), float(w)))
    return where, arcs


def metres(p, q):
    la1, la2 = math.radians(p[1]), math.radians(q[1])
    dp, dl = la2 - la1, math.radians(q[0] - p[0])
    h = math.sin(dp / 2) ** 2 + math.cos(la1) * math.cos(la2) * math.sin(dl / 2) ** 2
    return 2 * RADIUS * math.asin(math.sqrt(min(1.0, h)))


class Server:
    """`viapath serve TOPO --port 0 ARGS...`, its standard error in a file."""

    def __init__(self, topo, *args):
        self.log = tempfile.TemporaryFile(mode="w+")
        self.proc = subprocess.Popen([support.TOOL, "serve", topo, "--port", "0"] + list(args),
                                     stdout=subprocess.PIPE, stderr=self.log, text=True)
        line = self.proc.stdout.readline()
        if not line.startswith("listening on http://"):
            self.proc.kill()
            self.log.seek(0)
            raise AssertionError("the server did not start: %r %s" % (line, self.log.read()))
        self.base = line.split()[-1].rstrip("/")

    def get(self, path, method="GET", data=None, timeout=30):
        """(HTTP status, decoded JSON body or the raw text)."""
        req = urllib.request.Request(self.base + path, method=method, data=data)
        try:
            with urllib.request.urlopen(req, timeout=timeout) as r:
                status, body = r.status, r.read()
        except urllib.error.HTTPError as e:
            status, body = e.code, e.read()
        try:
            return status, json.loads(body)
        except ValueError:
            return status, body.decode(errors="replace")

    def stop(self, how=signal.SIGTERM, timeout=20):
        """Sends the signal; the exit status and the log."""
        self.proc.send_signal(how)
        try:
            status = self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            status = "still running %d s after the signal" % timeout
        self.proc.stdout.close()
        self.log.seek(0)
        return status, self.log.read()


def coords_text(points):
    return ";".join("%r,%r" % p for p in points)
