"""Hostile inputs and outputs: files, streams and paths chosen to make the
tool run out of memory, take quadratic time, write through links or destroy
what sits at its output. Each must end quickly with a clear message, under a
memory limit where memory is the attack, and leave everything else as it was."""
import gzip
import lzma
import os
import random
import resource
import stat
import struct
import subprocess
import time

from support import *

LIMIT = 128 << 20  # address space for runs where memory is the attack


# AddressSanitizer reserves terabytes of shadow address space at start, so a
# sanitized tool is bounded by its resident memory instead (the sanitizer
# aborts the run past the limit).
SANITIZED = os.environ.get("VIAPATH_SANITIZED") == "1"


def limited():
    if not SANITIZED:
        resource.setrlimit(resource.RLIMIT_AS, (LIMIT, LIMIT))


def limited_env():
    env = dict(os.environ)
    if SANITIZED:
        env["ASAN_OPTIONS"] = "hard_rss_limit_mb=%d:%s" % (2 * LIMIT >> 20, env.get("ASAN_OPTIONS", ""))
    return env


def run_limited(*args, stdin=None, timeout=60):
    p = subprocess.run([TOOL] + [str(a) for a in args], stdin=stdin, capture_output=True,
                       timeout=timeout, preexec_fn=limited, env=limited_env())
    return p.returncode, p.stdout.decode(errors="replace"), p.stderr.decode(errors="replace")


def parsed(out):
    try:
        return json.loads(out)
    except ValueError:
        return {}


def topo_bytes(records):
    nodes = len({n for r in records for n in (r[1], r[2])})
    return struct.pack("<ii", nodes, len(records)) + b"".join(struct.pack("<iiidi", *r) for r in records)


# Text inputs that convert must refuse: (name, file name, bytes, words of the message).
BIG_LINE = b"p sp 3 1\n" + b"a" * (64 << 20)
# BIG_LINE as lzma.compress(BIG_LINE, preset=0) gives it, kept beside this test (10 KB):
# compressing 64 MB takes longer than the rest of the refusals together.
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "endless_line.gr.xz"), "rb") as f:
    ENDLESS_XZ = f.read()
check(lzma.LZMADecompressor().decompress(ENDLESS_XZ, 2 << 20) == BIG_LINE[:2 << 20],
      "the xz bomb begins as BIG_LINE does")
BAD_TEXT = [
    ("NUL inside a token", "nul.gr", b"p sp 2 1\na 1\0zz 2 1\n", "NUL"),
    ("hexadecimal length", "hex.gr", b"p sp 2 1\na 1 2 0x10\n", "not a number"),
    ("infinite length", "inf.gr", b"p sp 2 1\na 1 2 inf\n", "not a number"),
    ("CSV hexadecimal length", "hex.csv", b"link_id,node_a,node_b,length,direction\n1,1,2,0x1p3,0\n",
     "not a number"),
    ("huge claim in a tiny file", "claim.gr", b"p sp 3 2147483647\n", "declares 2147483647"),
    ("huge PACE claim", "claim.pace", b"p tw 3 2147483647\n1 2\n", "declares 2147483647"),
    ("xz bomb: one endless line", "bomb.gr.xz", ENDLESS_XZ, "longer than 1 MB"),
    ("gzip bomb: one endless line", "bomb.gr.gz", gzip.compress(BIG_LINE, 1), "longer than 1 MB"),
    ("quote never closed", "open.csv", b'link_id,node_a,node_b,length,direction,name\n1,1,2,3,0,"Main\n', "never closed"),
    ("text after a closing quote", "after.csv", b'link_id,node_a,node_b,length,direction\n1,1,2,"3"x,0\n',
     "after the closing quote"),
    ("stray quote", "stray.csv", b'link_id,node_a,node_b,length,direction\n1,1,2,3,0a"b\n', "a quote inside"),
]
del BIG_LINE  # the limited runs start by fork (to set their limit): 64 MB less to map in each


def check_bad_text(tmp):
    for name, file_name, data, words in BAD_TEXT:
        src = write(os.path.join(tmp, file_name), data)
        out = write(os.path.join(tmp, "out.topo"), b"previous")
        status, _, err = run_limited("convert", src, out)
        check(status == 1 and words in err and "out of memory" not in err,
              "%s: status %d, message %r" % (name, status, err))
        check(open(out, "rb").read() == b"previous", "%s: output untouched" % name)


# Text inputs written as people write them: (name, bytes, extra arguments, expected records).
ONE_TWO = [(1, 1, 2, 3.0, 0), (2, 2, 3, 4.5, 1)]
GOOD_TEXT = [
    ("DIMACS with a byte order mark", b"\xef\xbb\xbfc x\np sp 3 2\na 1 2 3\na 2 3 4.5\n", [],
     [(1, 1, 2, 3.0, 1), (2, 2, 3, 4.5, 1)]),
    ("CSV: quoted names with separators, quotes and line breaks",
     b'link_id,node_a,node_b,length,direction,name\n1,1,2,3,0,"Main St, north"\n'
     b'2,2,3,4.5,1,"the ""old"" road\nsecond line"\n', [], ONE_TWO),
    ("CSV: semicolons, upper case, a byte order mark, extra columns",
     b"\xef\xbb\xbfLINK_ID;Node_A;NODE_B;Length;Direction;Speed\r\n1;1;2;3;0;50\r\n2;2;3;4.5;1;30\r\n", [], ONE_TWO),
    ("CSV: quoted numbers and header names",
     b'"link_id","node_a","node_b","length","direction"\n"1", "1" ,"2","3","0"\n2,2,3,4.5,1\n', [], ONE_TWO),
    ("CSV: --sep ; where the header shows more commas",
     b"link_id;node_a;node_b;length;direction;a,b,c,d,e,f\n1;1;2;3;0;x\n2;2;3;4.5;1;y\n", ["--sep", ";"], ONE_TWO),
]


def check_good_text(tmp):
    for name, data, extra, expected in GOOD_TEXT:
        src = write(os.path.join(tmp, "good.txt"), data)
        out = os.path.join(tmp, "good.topo")
        status, _, err = run("convert", src, out, *extra)
        check(status == 0, "%s: status %d: %r" % (name, status, err))
        if status == 0:
            check(read_topo(out)[2] == expected, "%s: records %s" % (name, read_topo(out)[2]))


def check_outputs(tmp):
    src = write(os.path.join(tmp, "tiny.gr"), "p sp 3 2\na 1 2 3\na 2 3 4.5\n")
    expected = topo_bytes([(1, 1, 2, 3.0, 1), (2, 2, 3, 4.5, 1)])
    victim = write(os.path.join(tmp, "victim.txt"), b"keep me")

    # A symbolic link planted where a predictable temporary would go.
    out = os.path.join(tmp, "planted.topo")
    os.symlink(victim, out + ".part")
    status, _, err = run("convert", src, out)
    check(status == 0 and open(out, "rb").read() == expected, "planted .part: converted: %r" % err)
    check(open(victim, "rb").read() == b"keep me", "planted .part: the file it points to is untouched")

    fifo = os.path.join(tmp, "fifo")
    os.mkfifo(fifo)
    empty_dir = os.path.join(tmp, "empty-dir")
    os.mkdir(empty_dir)
    link = os.path.join(tmp, "link.topo")
    os.symlink(victim, link)
    # (name, output path, test that it is as it was)
    refused = [
        ("a pipe", fifo, lambda: stat.S_ISFIFO(os.lstat(fifo).st_mode)),
        ("an empty directory", empty_dir, lambda: os.path.isdir(empty_dir) and not os.listdir(empty_dir)),
        ("a symbolic link", link,
         lambda: os.path.islink(link) and open(victim, "rb").read() == b"keep me"),
        ("the input itself", src, lambda: open(src).read().startswith("p sp 3 2")),
    ]
    if os.geteuid() == 0:  # a device node of our own: the null device's numbers
        device = os.path.join(tmp, "null-device")
        os.mknod(device, 0o666 | stat.S_IFCHR, os.makedev(1, 3))
        refused.append(("a device node", device, lambda: stat.S_ISCHR(os.lstat(device).st_mode)))
    before = set(os.listdir(tmp))
    for name, path, unchanged in refused:
        status, _, err = run("convert", src, path)
        check(status == 1 and err.count("\n") == 1, "output %s: refused (%d): %r" % (name, status, err))
        check(unchanged(), "output %s: left as it was" % name)
    check(set(os.listdir(tmp)) == before, "refused outputs leave no temporary: %s" % (set(os.listdir(tmp)) - before))

    # Standard output, for any user; the summary then goes to standard error.
    p = subprocess.run([TOOL, "convert", src, "-"], capture_output=True)
    check(p.returncode == 0 and p.stdout == expected, "convert to -: %d %r" % (p.returncode, p.stderr))
    check(not os.path.exists("-"), "convert to - writes no file named -")

    # Replacing a regular file keeps its permissions and leaves nothing beside it.
    out = write(os.path.join(tmp, "old.topo"), b"old")
    os.chmod(out, 0o640)
    before = set(os.listdir(tmp))
    status, _, err = run("convert", src, out)
    check(status == 0 and open(out, "rb").read() == expected, "replace a file: %r" % err)
    check(stat.S_IMODE(os.stat(out).st_mode) == 0o640, "replace a file: permissions kept")
    check(set(os.listdir(tmp)) == before, "replace a file: no temporary left")


def check_topology_inputs(tmp):
    zeros = subprocess.Popen(["cat", "/dev/zero"], stdout=subprocess.PIPE)
    try:
        start = time.monotonic()
        status, out, err = run_limited("info", "/dev/stdin", "--json", stdin=zeros.stdout, timeout=30)
        check(status == 1 and parsed(out).get("trailing_open_ended") and "out of memory" not in err,
              "endless zeros through a pipe: %d %r" % (status, err))
        check(time.monotonic() - start < 20, "endless zeros through a pipe: stops at once")
    finally:
        zeros.kill()
        zeros.wait()

    status, _, err = run_limited("info", "/dev/zero", timeout=30)
    check(status == 1 and "device" in err, "info /dev/zero: %d %r" % (status, err))

    record = struct.pack("<iiidi", 1, 1, 2, 1.0, 0)
    sparse = os.path.join(tmp, "sparse.topo")
    with open(sparse, "wb") as f:
        f.write(struct.pack("<ii", 2, 1) + record)
        f.truncate(6 << 30)
    status, out, err = run_limited("info", sparse, "--json", timeout=60)
    info = parsed(out)
    check(status == 1 and info.get("records") == 1 and info.get("trailing_bytes") == (6 << 30) - 32,
          "6 GiB sparse file with one record: %d %r" % (status, err))
    status, _, err = run_limited("route", sparse, 1, 2, timeout=60)
    check(status == 0 and "after its last record" in err, "route on the sparse file loads it and warns: %r" % err)
    os.remove(sparse)

    claim = write(os.path.join(tmp, "claim.topo"), struct.pack("<ii", 2, 2 ** 31 - 1) + record)
    status, out, err = run_limited("info", claim, "--json")
    info = parsed(out)
    check(status == 1 and info.get("missing_records") == 2 ** 31 - 2 and "out of memory" not in err,
          "INT32_MAX records claimed, one present: %d %r" % (status, err))


def check_huge_lengths(tmp):
    # One link of 2e38: the route exists, but its length is beyond what the
    # library can tell from unreached.
    path = write_topo(os.path.join(tmp, "huge.topo"), [(1, 1, 2, 2e38, 1), (2, 3, 4, 1.0, 1)])
    status, _, err = run("route", path, 1, 2)
    check(status == 4 and "1e38" in err and "different components" not in err, "length 2e38: %r" % err)
    status, _, err = run("route", path, 1, 4)
    check(status == 4 and "different components" in err, "truly apart: %r" % err)


# Link keys that the old multiplicative hash sent to one bucket at each of
# the last two table sizes that libstdc++ reaches for this many keys.
CRAFTED_LINKS = 150000
BUCKETS = (85229, 172933)


def crafted_records():
    golden = 0x9E3779B97F4A7C15
    inverse = pow(golden, -1, 2 ** 64)
    step = BUCKETS[0] * BUCKETS[1]
    factor, mask = step * inverse % 2 ** 64, 2 ** 64 - 1  # k * step * inverse mod 2^64
    records = []
    for k in range(1, CRAFTED_LINKS + 1):
        key = (k * factor) & mask
        a, b = [x - 2 ** 32 if x >= 2 ** 31 else x for x in (key >> 32, key & 0xFFFFFFFF)]
        records.append((k, a, b, 1.0, 1))
    return records


def fastest(*args):
    best = None
    for _ in range(3):
        start = time.monotonic()
        status, _, err = run(*args, timeout=300)
        check(status == 0, "%s: %r" % (args, err))
        best = min(best or 1e9, time.monotonic() - start)
    return best


def check_crafted_duplicates(tmp):
    rng = random.Random(7)
    crafted = write_topo(os.path.join(tmp, "crafted.topo"), crafted_records())
    # Both ends of each link uniform over the 32-bit node ids, from one draw of random bytes.
    ends = struct.unpack("<%di" % (2 * CRAFTED_LINKS), rng.randbytes(8 * CRAFTED_LINKS))
    randomly = write_topo(os.path.join(tmp, "random.topo"),
                          [(k, ends[2 * k - 2], ends[2 * k - 1], 1.0, 1)
                           for k in range(1, CRAFTED_LINKS + 1)])
    ratio = fastest("info", crafted) / fastest("info", randomly)
    print("info: crafted / random time = %.2f" % ratio)
    check(ratio < 4, "crafted link keys take %.1f times as long as random ones" % ratio)


tmp = workdir()
check_bad_text(tmp)
check_good_text(tmp)
check_outputs(tmp)
check_topology_inputs(tmp)
check_huge_lengths(tmp)
check_crafted_duplicates(tmp)
finish()
