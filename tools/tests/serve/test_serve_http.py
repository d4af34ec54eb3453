"""viapath serve over HTTP on Monaco's roads: every service against the tool's
own route, via and matrix for the same snapped nodes, snapping against a brute
force over the coordinates file, every kind of bad request with its error code
while the server keeps serving, concurrent clients, the log and the stops."""
import json
import os
import random
import signal
import socket
import sys
import threading

from server_support import Server, convert, coords_text, metres, read_network

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from support import check, f32, finish, run, workdir  # noqa: E402

WHERE, ARCS = read_network("monaco")
ARC_LENGTH = {}
for a, b, w in ARCS:
    ARC_LENGTH[(a, b)] = min(ARC_LENGTH.get((a, b), w), w)
SPEED = 50 / 3.6


def nearest(p):
    """The node nearest to p by great-circle metres; ties: the smaller id."""
    return min(WHERE, key=lambda n: (metres(p, WHERE[n]), n))


def decode_polyline(text, scale=1e5):
    points, lat, lon, i = [], 0, 0, 0
    while i < len(text):
        for k in range(2):
            shift = value = 0
            while True:
                b = ord(text[i]) - 63
                i += 1
                value |= (b & 0x1F) << shift
                shift += 5
                if b < 0x20:
                    break
            d = ~(value >> 1) if value & 1 else value >> 1
            if k == 0:
                lat += d
            else:
                lon += d
        points.append((lon / scale, lat / scale))
    return points


def tool_route(topo, a, b):
    status, out, err = run("route", topo, a, b, "--json")
    return status, (json.loads(out) if status == 0 else None)


def tool_routes(topo, pairs, directory, *options):
    """[(status, answer or None)] of viapath route for each (a, b), in one run of --pairs."""
    listed = os.path.join(directory, "pairs.txt")
    with open(listed, "w") as f:
        f.write("".join("%d %d\n" % pair for pair in pairs))
    status, out, err = run("route", topo, "--pairs", listed, "--json", "--threads", "1", *options)
    rows = [json.loads(line) for line in out.splitlines()]
    if status not in (0, 7) or len(rows) != len(pairs):
        raise AssertionError("viapath route --pairs: %d %s" % (status, err))
    return [(row.get("status", 0), None if "error" in row else row) for row in rows]


def walk_length(nodes):
    """The float32 sum along the route, each step on its shortest arc; None when not joined."""
    total = 0.0
    for a, b in zip(nodes, nodes[1:]):
        if (a, b) not in ARC_LENGTH:
            return None
        total = f32(total + f32(ARC_LENGTH[(a, b)]))
    return total


def near(point, rng):
    """A point a few metres off a node."""
    return (point[0] + rng.uniform(-2e-4, 2e-4), point[1] + rng.uniform(-2e-4, 2e-4))


def check_routes(server, topo, directory, rng):
    ids = sorted(WHERE)
    answered = unreachable = 0
    points = [(near(WHERE[rng.choice(ids)], rng), near(WHERE[rng.choice(ids)], rng))
              for _ in range(25)]
    snapped = [(nearest(p), nearest(q)) for p, q in points]
    for (p, q), (a, b), (tool_status, tool) in zip(points, snapped,
                                                  tool_routes(topo, snapped, directory)):
        status, body = server.get("/route/v1/driving/%s?overview=full&geometries=geojson"
                                  "&annotations=true" % coords_text([p, q]))
        if tool_status == 4:
            unreachable += 1
            check(status == 400 and body["code"] == "NoRoute", "%d->%d: NoRoute, got %s" %
                  (a, b, body))
            continue
        answered += 1
        check(status == 200 and body["code"] == "Ok", "route %d->%d answered: %s" % (a, b, body))
        if status != 200:
            continue
        wp = body["waypoints"]
        check([w["node"] for w in wp] == [a, b], "%d->%d: snapped to %s" % (a, b, wp))
        check(wp[0]["location"] == list(WHERE[a]), "waypoint location is node %d's" % a)
        check(abs(wp[0]["distance"] - metres(p, WHERE[a])) < 1e-6, "snap distance in metres")
        route = body["routes"][0]
        leg = route["legs"][0]
        check(leg["annotation"]["nodes"] == tool["nodes"], "%d->%d: nodes as viapath route" %
              (a, b))
        check(f32(route["distance"]) == f32(tool["length"]) == f32(route["weight"]),
              "%d->%d: distance %s, viapath route %s" % (a, b, route["distance"], tool["length"]))
        check(route["duration"] == round(route["distance"] / SPEED, 1),
              "%d->%d: duration at 50 km/h" % (a, b))
        check(walk_length(tool["nodes"]) == f32(tool["length"]),
              "%d->%d: the nodes are joined by links summing to the length" % (a, b))
        steps = leg["annotation"]["distance"]
        check(len(steps) == len(tool["nodes"]) - 1 and
              abs(sum(steps) - route["distance"]) < 0.05, "%d->%d: step distances" % (a, b))
        line = route["geometry"]["coordinates"]
        want = [list(WHERE[n]) for n in tool["nodes"]] if a != b else [list(WHERE[a])] * 2
        check(line == want, "%d->%d: full geometry is the nodes' coordinates" % (a, b))
        # The same route as a polyline: five decimals of the same points.
        status, poly = server.get("/route/v1/driving/%s?overview=full" % coords_text([p, q]))
        got = decode_polyline(poly["routes"][0]["geometry"])
        check(len(got) == len(want) and all(abs(g[0] - w[0]) < 6e-6 and abs(g[1] - w[1]) < 6e-6
                                            for g, w in zip(got, want)),
              "%d->%d: the polyline decodes to the nodes" % (a, b))
        status, simple = server.get("/route/v1/driving/%s" % coords_text([p, q]))
        s = decode_polyline(simple["routes"][0]["geometry"])
        check(s[0] == got[0] and s[-1] == got[-1] and len(s) <= len(got) and set(s) <= set(got),
              "%d->%d: the simplified overview keeps the ends and some of the points" % (a, b))
        status, bare = server.get("/route/v1/driving/%s?overview=false" % coords_text([p, q]))
        check("geometry" not in bare["routes"][0], "overview=false: no geometry")
    check(answered >= 10 and unreachable >= 1,
          "the sample has routes (%d) and unreachable pairs (%d)" % (answered, unreachable))


def check_alternatives(server, topo, directory):
    a, b = 572, 1
    status, body = server.get("/route/v1/car/%s?alternatives=3&overview=full&geometries=geojson"
                              "&annotations=nodes" % coords_text([WHERE[a], WHERE[b]]))
    st, out, _ = run("via", topo, a, b, "--top", "3", "--json")
    via = json.loads(out)
    routes = body["routes"]
    check(len(routes) == 1 + len(via["entries"]) == 4, "3 alternatives: %d routes" % len(routes))
    check(f32(routes[0]["distance"]) == f32(via["shortest"]), "the first is the shortest")
    for r, e in zip(routes[1:], via["entries"]):
        nodes = r["legs"][0]["annotation"]["nodes"]
        check(nodes[0] == a and nodes[-1] == b and e["node"] in nodes,
              "alternative through via node %d" % e["node"])
        check(f32(r["distance"]) == f32(e["total"]), "alternative length %s = via total %s" %
              (r["distance"], e["total"]))
        length = walk_length(nodes)
        check(length is not None and abs(length - e["total"]) < 0.01,
              "alternative through %d is joined by links of its length" % e["node"])
        check(r["distance"] >= routes[0]["distance"], "an alternative is no shorter")
    status, one = server.get("/route/v1/car/%s?alternatives=true" %
                             coords_text([WHERE[a], WHERE[b]]))
    check(len(one["routes"]) == 2, "alternatives=true: one alternative")
    # More than two waypoints: legs in order, no alternatives.
    c = 280
    status, body = server.get("/route/v1/car/%s?alternatives=2&annotations=nodes" %
                              coords_text([WHERE[a], WHERE[b], WHERE[c]]))
    legs = body["routes"][0]["legs"]
    (_, ab), (_, bc) = tool_routes(topo, [(a, b), (b, c)], directory)
    check(len(body["routes"]) == 1 and len(legs) == 2, "three waypoints: one route, two legs")
    check(legs[0]["annotation"]["nodes"] == ab["nodes"] and
          legs[1]["annotation"]["nodes"] == bc["nodes"], "each leg as viapath route")
    check(abs(body["routes"][0]["distance"] - ab["length"] - bc["length"]) < 0.01,
          "the route's distance is its legs'")


def check_table(server, topo, directory, rng):
    ids = sorted(WHERE)
    points = [near(WHERE[rng.choice(ids)], rng) for _ in range(7)]
    nodes = [nearest(p) for p in points]
    cases = [("", list(range(7)), list(range(7))),
             ("&sources=0;3&destinations=6;1;1", [0, 3], [6, 1, 1]),
             ("&sources=all&destinations=2", list(range(7)), [2])]
    # viapath matrix between all seven; each case's cells are its rows and columns.
    s_file = os.path.join(directory, "s.txt")
    with open(s_file, "w") as f:
        f.write("".join("%d\n" % n for n in nodes))
    st, out, err = run("matrix", topo, "--sources", s_file, "--targets", s_file, "--format", "json")
    whole = json.loads(out)["distances"]
    for query, src, dst in cases:
        status, body = server.get("/table/v1/car/%s?annotations=distance,duration%s" %
                                  (coords_text(points), query))
        check(status == 200 and body["code"] == "Ok", "table%s answered: %s" % (query, body))
        want = [[whole[i][j] for j in dst] for i in src]
        got = body["distances"]
        same = all((g is None and w is None) or (g is not None and w is not None and
                                                  f32(g) == f32(w))
                   for gr, wr in zip(got, want) for g, w in zip(gr, wr))
        check(len(got) == len(src) and same, "table%s = viapath matrix" % query)
        check([w["node"] for w in body["sources"]] == [nodes[i] for i in src] and
              [w["node"] for w in body["destinations"]] == [nodes[i] for i in dst],
              "table%s: sources and destinations snapped" % query)
        check(all((g is None and d is None) or d == round(g / SPEED, 1)
                  for gr, dr in zip(got, body["durations"]) for g, d in zip(gr, dr)),
              "table%s: durations at 50 km/h" % query)
    status, body = server.get("/table/v1/car/%s" % coords_text(points[:2]))
    check("durations" in body and "distances" not in body, "table: durations by default")


def check_nearest(server, rng):
    for _ in range(10):
        p = (rng.uniform(7.41, 7.44), rng.uniform(43.725, 43.75))
        n = nearest(p)
        if metres(p, WHERE[n]) > 1000:
            continue
        status, body = server.get("/nearest/v1/car/%r,%r.json" % p)
        w = body["waypoints"][0]
        check(status == 200 and w["node"] == n and w["nodes"] == [n] and
              w["location"] == list(WHERE[n]), "nearest %r: node %d, got %s" % (p, n, w))


def bad_requests(server):
    """(name, path, method, body, HTTP status, code): one of each kind of fault."""
    two = coords_text([WHERE[572], WHERE[1]])
    many = coords_text([WHERE[n] for n in sorted(WHERE)[:101]])
    return [
        ("no coordinates", "/route/v1/car", "GET", None, 400, "InvalidUrl"),
        ("empty coordinates", "/route/v1/car/", "GET", None, 400, "InvalidUrl"),
        ("too many parts", "/route/v1/car/1,2/3", "GET", None, 400, "InvalidUrl"),
        ("unknown service", "/trip/v1/car/" + two, "GET", None, 400, "InvalidService"),
        ("unknown version", "/route/v5/car/" + two, "GET", None, 400, "InvalidVersion"),
        ("words for numbers", "/route/v1/car/a,b;c,d", "GET", None, 400, "InvalidQuery"),
        ("three numbers", "/route/v1/car/1,2,3;4,5", "GET", None, 400, "InvalidQuery"),
        ("not finite", "/route/v1/car/nan,1;inf,2", "GET", None, 400, "InvalidQuery"),
        ("latitude beyond 90", "/route/v1/car/7.42,95;7.42,43.7", "GET", None, 400,
         "InvalidQuery"),
        ("longitude beyond 180", "/nearest/v1/car/-181,43", "GET", None, 400, "InvalidQuery"),
        ("one coordinate", "/route/v1/car/7.42,43.73", "GET", None, 400, "InvalidQuery"),
        ("unknown option", "/route/v1/car/%s?colour=red" % two, "GET", None, 400, "InvalidQuery"),
        ("option twice", "/route/v1/car/%s?overview=full&overview=false" % two, "GET", None,
         400, "InvalidQuery"),
        ("bad alternatives", "/route/v1/car/%s?alternatives=some" % two, "GET", None, 400,
         "InvalidQuery"),
        ("bad geometries", "/route/v1/car/%s?geometries=wkt" % two, "GET", None, 400,
         "InvalidQuery"),
        ("bad overview", "/route/v1/car/%s?overview=most" % two, "GET", None, 400,
         "InvalidQuery"),
        ("steps", "/route/v1/car/%s?steps=true" % two, "GET", None, 400, "InvalidQuery"),
        ("bad annotations", "/route/v1/car/%s?annotations=speed" % two, "GET", None, 400,
         "InvalidQuery"),
        ("source out of range", "/table/v1/car/%s?sources=2" % two, "GET", None, 400,
         "InvalidQuery"),
        ("negative destination", "/table/v1/car/%s?destinations=-1" % two, "GET", None, 400,
         "InvalidQuery"),
        ("table annotation", "/table/v1/car/%s?annotations=speed" % two, "GET", None, 400,
         "InvalidQuery"),
        ("nearest of two", "/nearest/v1/car/" + two, "GET", None, 400, "InvalidQuery"),
        ("nearest number", "/nearest/v1/car/7.42,43.73?number=3", "GET", None, 400,
         "InvalidQuery"),
        ("polyline coordinates", "/route/v1/car/polyline(abc)", "GET", None, 400,
         "InvalidQuery"),
        ("far from every road", "/route/v1/car/0,0;7.42,43.73", "GET", None, 400, "NoSegment"),
        ("no route", "/route/v1/car/%s" % coords_text([WHERE[1], WHERE[572]]), "GET", None, 400,
         "NoRoute"),
        ("too many alternatives", "/route/v1/car/%s?alternatives=4" % two, "GET", None, 400,
         "TooBig"),
        ("table too big", "/table/v1/car/" + many, "GET", None, 400, "TooBig"),
        ("URL too long", "/route/v1/car/%s?x=%s" % (two, "9" * 9000), "GET", None, 414,
         "TooBig"),
        ("body too big", "/route/v1/car/" + two, "POST", b"x" * 70000, 413, "TooBig"),
        ("not GET", "/route/v1/car/" + two, "POST", b"x=1", 405, "InvalidUrl"),
    ]


def check_bad_requests(server):
    good = "/route/v1/car/%s" % coords_text([WHERE[572], WHERE[1]])
    status, want = server.get(good)
    for name, path, method, data, http, code in bad_requests(server):
        status, body = server.get(path, method=method, data=data)
        check(status == http and isinstance(body, dict) and body.get("code") == code and
              body.get("message"), "%s: HTTP %d %s, got %d %s" % (name, http, code, status,
                                                                   str(body)[:200]))
        again = server.get(good)
        check(again == (200, want), "%s: the server still answers" % name)
    # Bytes that are no HTTP request at all.
    host, port = server.base[len("http://"):].split(":")
    with socket.create_connection((host, int(port)), timeout=10) as s:
        s.sendall(b"\x00\x01GARBAGE \xff\r\n\r\n")
        reply = s.recv(4096)
    check(reply.startswith(b"HTTP/1.1 400"), "garbage: 400, got %r" % reply[:40])
    check(server.get(good) == (200, want), "garbage: the server still answers")


def check_word_options(server):
    """Each option that takes one of a few words: every word accepted, any other
    refused with the words allowed, in the order the documentation lists them."""
    two = coords_text([WHERE[572], WHERE[1]])
    options = [("geometries", ["polyline", "polyline6", "geojson"]),
               ("overview", ["simplified", "full", "false"]),
               ("continue_straight", ["default", "true", "false"]),
               ("generate_hints", ["true", "false"])]
    for name, words in options:
        for word in words:
            status, _ = server.get("/route/v1/car/%s?%s=%s" % (two, name, word))
            check(status == 200, "%s=%s accepted, got %d" % (name, word, status))
        status, body = server.get("/route/v1/car/%s?%s=maybe" % (two, name))
        allowed = ", ".join(words[:-1]) + " or " + words[-1]
        want = "%s is %s, not 'maybe'" % (name, allowed)
        check(status == 400 and body.get("code") == "InvalidQuery" and body.get("message") == want,
              "%s=maybe: 400 InvalidQuery %r, got %d %s" % (name, want, status, body))


def check_concurrent(server, rng):
    ids = sorted(WHERE)
    pairs = [(WHERE[rng.choice(ids)], WHERE[rng.choice(ids)]) for _ in range(40)]
    paths = ["/route/v1/car/%s?alternatives=2&annotations=nodes" % coords_text(p) for p in pairs]
    paths += ["/table/v1/car/%s" % coords_text([p[0] for p in pairs[:12]])]
    alone = [server.get(p) for p in paths]
    together, errors = {}, []

    def client(k):
        try:
            for i in range(k, len(paths) * 3, 8):
                together.setdefault(i % len(paths), []).append(server.get(paths[i % len(paths)]))
        except Exception as e:  # noqa: BLE001
            errors.append(repr(e))

    threads = [threading.Thread(target=client, args=(k,)) for k in range(8)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    check(not errors, "concurrent clients: %s" % errors[:2])
    check(all(all(r == alone[i] for r in rs) for i, rs in together.items()) and
          sum(len(rs) for rs in together.values()) == len(paths) * 3,
          "eight clients at once get the answers of one client alone")


def check_time_weight(topo):
    """--weight time: the lengths are seconds; distances measured along the nodes."""
    server = Server(topo, "--weight", "time", "--threads", "1", "--quiet")
    a, b = 572, 1
    status, body = server.get("/route/v1/car/%s?annotations=nodes" %
                              coords_text([WHERE[a], WHERE[b]]))
    _, tool = tool_route(topo, a, b)
    r = body["routes"][0]
    along = sum(metres(WHERE[x], WHERE[y]) for x, y in zip(tool["nodes"], tool["nodes"][1:]))
    check(r["weight_name"] == "duration" and f32(r["duration"]) == f32(tool["length"]),
          "time weight: duration %s = viapath route %s" % (r["duration"], tool["length"]))
    check(abs(r["distance"] - along) <= 0.05, "time weight: distance along the nodes")
    status, body = server.get("/table/v1/car/%s?annotations=distance" %
                              coords_text([WHERE[a], WHERE[b]]))
    check(status == 400 and body["code"] == "InvalidQuery", "time weight: no table distances")
    status, log = server.stop(signal.SIGINT)
    check(status == 0 and "stopped" in log and "GET /" not in log,
          "SIGINT stops the server cleanly; --quiet writes no request lines: %s" % status)


def check_page_and_drawing(server):
    for path, kind in (("/", "<canvas"), ("/map.js", "/route/v1/"), ("/style.css", "#map")):
        status, text = server.get(path)
        check(status == 200 and isinstance(text, str) and kind in text, "the page's %s" % path)
    status, missing = server.get("/nothing.html")
    check(status == 400 and missing["code"] == "InvalidUrl", "a missing file: InvalidUrl")
    status, drawing = server.get("/viapath/v1/network")
    segs = drawing["segments"]
    pairs = {tuple(sorted((a, b))) for a, b, _ in ARCS if a != b}
    check(len(segs) == 4 * len(pairs), "one segment per linked pair of nodes")
    box = drawing["bbox"]
    check(box[0] == min(p[0] for p in WHERE.values()) and
          box[3] == max(p[1] for p in WHERE.values()), "the drawing's box")
    status, about = server.get("/viapath/v1/about")
    check(about["nodes"] == len(WHERE) and about["weight_name"] == "distance" and
          about["attribution"] == "(c) OpenStreetMap contributors", "about: %s" % about)


def check_shapes(directory):
    """A network converted from OpenStreetMap: geometries follow the roads' shapes."""
    extract = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tests",
                           "data", "osm", "monaco.osm.gz")
    topo = os.path.join(directory, "osm-monaco.topo")
    status, _, err = run("convert", extract, topo)
    check(status == 0, "convert monaco.osm.gz: %s" % err)
    server = Server(topo, "--quiet")
    status, about = server.get("/viapath/v1/about")
    check(about["shapes"] is True, "the shapes sidecar is read")
    nodes = about["nodes"]
    tried = 0
    for a, b in ((1, nodes), (nodes // 3, nodes // 2), (nodes // 2, 7), (5, nodes - 3)):
        tool_status, out, _ = run("route", topo, a, b, "--format", "geojson")
        if tool_status != 0:
            continue
        feature = json.loads(out)["features"][0]
        tool, line = feature["properties"], feature["geometry"]["coordinates"]
        # The route's ends are its nodes: their own coordinates snap to them.
        pa, pb = line[0], line[-1]
        status, body = server.get("/route/v1/car/%r,%r;%r,%r?overview=full&geometries=geojson"
                                  "&annotations=nodes" % (pa[0], pa[1], pb[0], pb[1]))
        if [w["node"] for w in body["waypoints"]] != [a, b]:
            continue
        tried += 1
        route = body["routes"][0]
        check(route["geometry"]["coordinates"] == line and len(line) > len(tool["nodes"]),
              "%d->%d: the geometry follows the roads as viapath route's GeoJSON" % (a, b))
        check(f32(route["distance"]) == f32(tool["length"]), "%d->%d: length" % (a, b))
    check(tried >= 2, "routes along shapes checked (%d)" % tried)
    server.stop()


def check_hierarchy(topo, directory):
    """With NET.ch and --search hierarchy: routes and tables from the hierarchy, as the tool's."""
    status, _, err = run("prepare", topo)
    check(status == 0, "prepare: %s" % err)
    server = Server(topo, "--search", "hierarchy", "--quiet")
    status, about = server.get("/viapath/v1/about")
    check(about["backend"] == "hierarchy", "the server routes by the hierarchy: %s" % about)
    rng = random.Random(7)
    ids = sorted(WHERE)
    tried = 0
    pairs = [(rng.choice(ids), rng.choice(ids)) for _ in range(12)]
    for (a, b), (st, tool) in zip(pairs, tool_routes(topo, pairs, directory,
                                                      "--search", "hierarchy")):
        status, body = server.get("/route/v1/car/%s?annotations=true&alternatives=1" %
                                  coords_text([WHERE[a], WHERE[b]]))
        if st != 0:
            check(body["code"] == "NoRoute", "hierarchy %d->%d: NoRoute" % (a, b))
            continue
        tried += 1
        r = body["routes"][0]
        nodes = r["legs"][0]["annotation"]["nodes"]
        check(nodes == tool["nodes"] and
              f32(r["distance"]) == f32(tool["length"]), "hierarchy %d->%d as route" % (a, b))
        check(walk_length(tool["nodes"]) is not None, "hierarchy %d->%d joined" % (a, b))
        # A shortest route travels the shortest arc of every step.
        steps = r["legs"][0]["annotation"]["distance"]
        arcs = [ARC_LENGTH.get(step) for step in zip(nodes, nodes[1:])]
        check(len(steps) == len(arcs) and all(x is not None and abs(s - x) < 0.01
                                              for s, x in zip(steps, arcs)),
              "hierarchy %d->%d: step distances are the arcs' %s" % (a, b, steps[:3]))
    check(tried >= 5, "hierarchy routes checked (%d)" % tried)
    pts = [WHERE[n] for n in ids[:6]]
    status, body = server.get("/table/v1/car/%s?annotations=distance" % coords_text(pts))
    s_file = os.path.join(directory, "h.txt")
    with open(s_file, "w") as f:
        f.write("".join("%d\n" % n for n in ids[:6]))
    st, out, _ = run("matrix", topo, "--sources", s_file, "--targets", s_file, "--format", "json",
                     "--search", "hierarchy")
    want = json.loads(out)["distances"]
    check(all((g is None and w is None) or (g is not None and w is not None and
                                             f32(g) == f32(w))
              for gr, wr in zip(body["distances"], want) for g, w in zip(gr, wr)),
          "hierarchy table = viapath matrix --search hierarchy")
    status, log = server.stop()
    check(status == 0 and "using the hierarchy" in log, "the log names the hierarchy")
    os.remove(topo[:-len(".topo")] + ".ch")


def main():
    directory = workdir()
    topo = convert("monaco", directory)
    rng = random.Random(23)
    server = Server(topo, "--threads", "4", "--attribution", "(c) OpenStreetMap contributors")
    check_routes(server, topo, directory, rng)
    check_alternatives(server, topo, directory)
    check_table(server, topo, directory, rng)
    check_nearest(server, rng)
    check_bad_requests(server)
    check_word_options(server)
    check_concurrent(server, rng)
    check_page_and_drawing(server)
    status, log = server.stop()
    lines = log.splitlines()
    requests = [line for line in lines if line.split(" ")[0] in ("GET", "POST")]
    check(status == 0 and lines[-1] == "viapath serve: stopped", "SIGTERM stops cleanly: %s" %
          status)
    check(len(requests) > 100 and all(line.endswith("ms") for line in requests),
          "one log line per request (%d)" % len(requests))
    check_time_weight(topo)
    check_shapes(directory)
    check_hierarchy(topo, directory)
    finish()


main()
