#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets into fuzz/corpus/.

The seeds are small, hand-made inputs that reach every call and every form of
the decoder; the fuzzer grows its own corpus from them. Run it again after a
change of the input encoding in byte_reader.h or the targets.
"""
import os
import random
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

# Index of each id in ByteReader::nodeId's table.
IDS = {1: 0, 2: 1, 3: 2, 4: 3, 5: 4, 6: 5, 7: 6, 8: 7, 0: 8, -1: 9, -5: 10, 9: 11, 10: 12,
       11: 13}
DIR = {-1: 0, 0: 1, 1: 2}
MODE = {-2: 0, -1: 1, 0: 2, 1: 3, 2: 4}
# Indices of ByteReader::length's table (0x80 + index).
SPECIAL = {"0.1": 2, "tiny": 3, "16777217": 4, "1e38": 5, "fltmax": 6, "3.5e38": 7,
           "1e300": 8, "inf": 9, "-inf": 10, "nan": 11, "-1": 12, "-1e-30": 13}


def ins(link, a, b, length, direction):
    if isinstance(length, str):
        lb = 0x80 + SPECIAL[length]
    else:
        lb = length  # small whole number 0..7
    db = DIR[direction] if direction in DIR else 0xF0  # 0xF0: direction 2
    return bytes([0, link + 1, IDS[a], IDS[b], lb, db])


def stp(n):
    return bytes([4, IDS[n]])


def stps(a, b):
    return bytes([5, IDS[a], IDS[b]])


def pi(n, mode):
    return bytes([6, IDS[n], MODE[mode]])


def pv(n, mode):
    return bytes([7, IDS[n], MODE[mode]])


def link_id(a, b, mode):
    return bytes([8, IDS[a], IDS[b], MODE[mode]])


def pos(xi, yi):
    return bytes([9, xi, yi])


def queries(nodes):
    out = b""
    for n in nodes:
        for m in (-1, 0, 1, 2):
            out += pi(n, m) + pv(n, m)
    for k in range(0, 4):
        out += bytes([6, IDS[0], k + 2 if k < 3 else 0]) + bytes([7, IDS[0], 2])
    return out


def engine_seeds():
    s = {}
    s["empty_queries"] = stp(1) + stps(1, 2) + pi(1, 1) + pv(0, 0) + link_id(1, 2, 1)
    s["one_way"] = ins(7, 1, 2, 3, 1) + link_id(1, 2, 1) + link_id(2, 1, -1) + stp(1) + queries([1, 2])
    s["bad_direction"] = ins(7, 1, 2, 3, 2) + pi(1, 1) + ins(8, 1, 2, 3, 1) + stp(2)
    s["backward"] = ins(7, 1, 2, 3, -1) + link_id(2, 1, 1) + link_id(1, 2, 1) + stp(2)
    s["two_way"] = ins(5, 1, 2, 1, 0) + stps(1, 2) + stps(2, 1) + queries([1, 2])
    s["worked_example"] = (ins(1, 1, 2, 1, 1) + ins(2, 2, 3, 1, 1) + ins(3, 1, 4, 2, 1) +
                           ins(4, 4, 3, 2, 1) + stps(1, 3) + queries([1, 2, 3, 4]) +
                           ins(5, 2, 5, 1, 0) + stps(1, 3) + queries([5]))
    s["equal_routes"] = (ins(1, -5, 3, 1, 1) + ins(2, 3, 7, 1, 1) + ins(3, -5, 8, 1, 1) +
                         ins(4, 8, 7, 1, 1) + stp(-5) + stps(-5, 7) + queries([-5, 3, 7, 8]))
    s["round_trip"] = (ins(1, 1, 2, 1, 0) + ins(2, 2, 3, 1, 1) + ins(3, 3, 1, 1, 1) +
                       stps(1, 1) + queries([1, 2, 3]))
    s["self_loops"] = ins(9, 4, 4, 1, 0) + ins(9, 4, 5, 0, 1) + link_id(4, 4, 1) + stp(4) + stps(4, 4)
    s["zero_lengths"] = (ins(1, 1, 2, 0, 0) + ins(2, 2, 3, 0, 0) + ins(3, 3, 4, 0, 0) +
                         stps(1, 4) + stps(4, 1) + queries([1, 2, 3, 4]))
    s["node_zero"] = ins(1, 0, 1, 1, 0) + ins(2, 0, 2, 2, 1) + stps(0, 2) + queries([1, 2]) + pi(0, 1)
    s["parallel"] = ins(1, 1, 2, 5, 1) + ins(2, 1, 2, 3, 1) + ins(3, 1, 2, 4, 1) + stp(1) + link_id(1, 2, 1)
    s["stale_results"] = ins(1, 1, 2, 1, 1) + stp(1) + ins(2, 2, 3, 1, 1) + queries([3]) + stp(1)
    s["unreachable"] = ins(1, 1, 2, 1, 1) + ins(2, 3, 4, 1, 1) + stps(1, 4) + stps(1, 9) + queries([4])
    for name in ("nan", "inf", "-inf", "-1", "-1e-30", "3.5e38", "1e300", "1e38", "fltmax"):
        s["length_" + name.replace("-", "minus_")] = (
            ins(1, 1, 2, name, 0) + ins(2, 2, 3, 1, 1) + ins(3, 1, 3, 6, 1) + stps(1, 3) +
            link_id(1, 2, 1) + queries([1, 2, 3]))
    s["rounding"] = ins(1, 1, 2, "0.1", 1) + ins(2, 1, 3, "16777217", 1) + ins(3, 3, 2, "tiny", 1) + stp(1)
    s["huge_sums"] = (ins(1, 1, 2, "fltmax", 1) + ins(2, 2, 3, "fltmax", 1) + ins(3, 1, 3, "1e38", 1) +
                      stps(1, 3) + queries([2, 3]))
    s["positions"] = pos(0, 1) + pos(1, 0) + pos(0, 0) + pos(5, 6) + pos(6, 5) + pos(2, 3) + pos(0, 0)
    s["extreme_ids"] = (bytes([0, 0xC0, 1, 2, 3, 4, 0xF0, 0, 0, 0, 0x80, 1, 2]) +
                        bytes([0, 1, 14, 15, 1, 2]) + bytes([4, 14]) + bytes([5, 15, 14]))
    s["odd_modes"] = ins(1, 1, 2, 1, 1) + stp(1) + bytes([6, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F]) + \
        bytes([7, 0, 0xF3]) + bytes([8, 0, 1, 0xF1])
    rng = random.Random(6)
    for k in range(8):
        ids = [1, 2, 3, 4, 5, 6, 7, 8, -5, 9]
        data = b""
        for i in range(12 + 4 * k):
            a, b = rng.choice(ids), rng.choice(ids)
            data += ins(i % 60, a, b, rng.randrange(8), rng.choice((-1, 0, 1)))
        data += stps(rng.choice(ids), rng.choice(ids)) + queries(ids[:4]) + stp(rng.choice(ids))
        s["random_%d" % k] = data
    return s


def topo(records, node_count=0, link_count=None, trailing=b""):
    n = len(records) if link_count is None else link_count
    out = struct.pack("<ii", node_count, n)
    for r in records:
        out += struct.pack("<iiidi", *r)
    return out + trailing


def topology_seeds():
    s = {}
    s["header_only"] = topo([])
    s["negative_count"] = topo([], link_count=-3)
    s["short_header"] = b"\x01\x00\x00\x00\x02\x00"
    s["empty_file"] = b""
    s["one_way"] = topo([(7, 1, 2, 3.0, 1)])
    s["two_way"] = topo([(5, 1, 2, 1.0, 0)], node_count=2)
    s["bad_direction"] = topo([(7, 1, 2, 3.0, 2), (8, 1, 3, 1.0, 1)])
    s["truncated_record"] = topo([(7, 1, 2, 3.0, 1), (8, 2, 3, 1.0, 1)])[:-5]
    s["count_too_large"] = topo([(7, 1, 2, 3.0, 1)], link_count=2)
    s["huge_count"] = topo([(7, 1, 2, 3.0, 1)], link_count=0x7FFFFFFF)
    s["trailing_bytes"] = topo([(7, 1, 2, 3.0, 1)], trailing=b"\xAA" * 13)
    s["fewer_than_present"] = topo([(1, 1, 2, 1.0, 0), (2, 2, 3, 1.0, 0)], link_count=1)
    s["worked_example"] = topo([(1, 1, 2, 1.0, 1), (2, 2, 3, 1.0, 1), (3, 1, 4, 2.0, 1),
                                (4, 4, 3, 2.0, 1)], node_count=4)
    s["equal_routes"] = topo([(1, -5, 3, 1.0, 1), (2, 3, 7, 1.0, 1), (3, -5, 8, 1.0, 1),
                              (4, 8, 7, 1.0, 1)])
    s["odd_lengths"] = topo([(1, 1, 2, float("nan"), 0), (2, 2, 3, float("inf"), 1),
                             (3, 1, 3, -1.0, 1), (4, 3, 4, 1e300, 0), (5, 1, 4, 0.1, -1),
                             (6, 4, 1, 3.5e38, 1), (7, 2, 4, -0.0, 0)])
    s["extreme_ids"] = topo([(-1, -2147483648, 2147483647, 1.0, 0), (0, 0, -2147483648, 2.0, 1)])
    s["self_loops"] = topo([(9, 4, 4, 1.0, 0), (9, 4, 5, 0.0, 1)])
    s["duplicates"] = topo([(7, 1, 2, 3.0, 1)] * 4 + [(8, 2, 1, 3.0, 1)])
    rng = random.Random(4)
    for k in range(8):
        recs = []
        for i in range(5 + 3 * k):
            recs.append((i + 1, rng.randrange(1, 10), rng.randrange(1, 10),
                         float(rng.randrange(0, 6)), rng.choice((-1, 0, 1, 1, 3))))
        s["random_%d" % k] = topo(recs, node_count=rng.randrange(-2, 12))
    return s


def text_seeds():
    """Inputs of fuzz_tool_text: a first byte (0 plain, 1 gzip, 2 xz) and the text."""
    texts = {
        "dimacs": b"c tiny\np sp 3 2\na 1 2 4\na 2 3 5.5\n",
        "dimacs_bom_crlf": b"\xef\xbb\xbfp sp 2 1\r\na 1 2 1e3\r\n",
        "dimacs_bad_length": b"p sp 2 1\na 1 2 0x10\n",
        "dimacs_claim": b"p sp 3 2147483647\n",
        "pace": b"p tw 4 3\n1 2\n2 3\n3 4\n",
        "csv_ids": b"link_id,node_a,node_b,length,direction\n10,-5,3,1.5,1\n11,3,0,2,-1\n",
        "csv_positions": b"length,direction,link_id,x_a,y_a,x_b,y_b\n5,0,1,0.5,0.5,2,1\n7,1,2,2,1,-0.0,3\n",
        "csv_quoted": b'LINK_ID;Node_A;node_b;length;direction;name\n1;1;2;3;0;"a;b ""c""\nd"\n',
        "csv_open_quote": b'link_id,node_a,node_b,length,direction\n1,1,2,"3,0\n',
        "nul": b"p sp 2 1\na 1\0 2 1\n",
    }
    seeds = {}
    for name, text in texts.items():
        for mode, suffix in enumerate(("", "_gz", "_xz")):
            seeds[name + suffix] = bytes([mode]) + text
    import gzip, lzma
    seeds["raw_gzip"] = b"\0" + gzip.compress(texts["dimacs"])
    seeds["raw_xz_cut"] = b"\0" + lzma.compress(texts["pace"])[:-7]
    return seeds


def write(target, seeds):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    write("fuzz_engine_calls", engine_seeds())
    write("fuzz_topology_reader", topology_seeds())
    write("fuzz_tool_topology", topology_seeds())
    write("fuzz_tool_text", text_seeds())
