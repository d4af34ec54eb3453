"""The map page of viapath serve in headless Chromium (Debian's chromium,
chromium-driver and python3-selenium): on Andorra's roads, converted from the
OpenStreetMap extract in tests/data/osm with their shapes, click A and B and
check that the route drawn and the length shown are those of `viapath route`
between the nodes the server snapped to; then drag B and zoom, and keep a
screenshot (VIAPATH_SCREENSHOT names a copy to write)."""
import functools
import json
import os
import re
import shutil
import struct
import sys
import tempfile

from server_support import HERE, Server, metres

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from support import SKIP, check, f32, finish, run, workdir  # noqa: E402

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.common.exceptions import TimeoutException
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support.wait import WebDriverWait
except ImportError:
    print("python3-selenium is not installed; skipped")
    sys.exit(SKIP)

CHROMIUM = shutil.which("chromium")
DRIVER = shutil.which("chromedriver")
EXTRACT = os.path.join(HERE, "..", "..", "..", "tests", "data", "osm", "andorra.osm.pbf")
WHERE = {}


def read_coords(path):
    """The coordinates sidecar (docs/formats.md): {node: (lon, lat)}."""
    with open(path, "rb") as f:
        data = f.read()
    version, count = struct.unpack_from("<I", data, 8)[0], struct.unpack_from("<Q", data, 16)[0]
    first = 32 if version == 2 else 24
    return {n: (x, y) for n, x, y in (struct.unpack_from("<idd", data, first + 20 * k)
                                      for k in range(count))}


def browser(profile):
    if not CHROMIUM or not DRIVER:
        print("chromium or chromium-driver is not installed; skipped")
        sys.exit(SKIP)
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for flag in ("--headless", "--disable-gpu", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--user-data-dir=" + profile, "--window-size=1000,750",
                 "--force-device-scale-factor=1"):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium refuses its sandbox to root
    return webdriver.Chrome(service=Service(DRIVER), options=options)


def wait_for(driver, script, what, timeout=20):
    try:
        return WebDriverWait(driver, timeout, poll_frequency=0.01).until(
            lambda d: d.execute_script("return " + script))
    except TimeoutException:
        raise AssertionError("the page did not get to: " + what) from None


def pointer(driver):
    """Actions whose pointer moves land at once (by default each move takes 250 ms)."""
    return ActionChains(driver, duration=0)


def click_at(driver, canvas, node):
    """A click where the page draws the node."""
    sx, sy = driver.execute_script("return viapath.toScreen(%r, %r)" % WHERE[node])
    w, h = canvas.size["width"], canvas.size["height"]
    pointer(driver).move_to_element_with_offset(canvas, sx - w / 2, sy - h / 2).click() \
        .perform()
    return sx, sy


@functools.lru_cache(maxsize=None)
def tool_route(topo, a, b):
    """viapath route's answer (its nodes and length), with its GeoJSON line along the roads;
    asked once for each pair (the zoomed view shows the route of the drag again)."""
    status, out, err = run("route", topo, a, b, "--format", "geojson")
    if status != 0:
        raise AssertionError("viapath route %d %d: %s" % (a, b, err))
    feature = json.loads(out)["features"][0]
    answer = feature["properties"]
    answer["line"] = feature["geometry"]["coordinates"]
    return answer


def reached_from(topo, a, targets, directory):
    """The targets that viapath route reaches from a, asked in one run."""
    pairs = os.path.join(directory, "pairs.txt")
    with open(pairs, "w") as f:
        f.write("".join("%d %d\n" % (a, n) for n in targets))
    status, out, err = run("route", topo, "--pairs", pairs, "--json", "--threads", "1")
    rows = [json.loads(line) for line in out.splitlines()]
    if status not in (0, 7) or len(rows) != len(targets):
        raise AssertionError("viapath route --pairs: " + err)
    return [row["to"] for row in rows if "error" not in row]


def nearest(p):
    return min(WHERE, key=lambda n: (metres(p, WHERE[n]), n))


def page_map(driver, function, points):
    """viapath.FUNCTION(x, y) of the page for each point, in one script."""
    return driver.execute_script("return arguments[0].map(p => viapath.%s(p[0], p[1]))" % function,
                                 [list(p) for p in points])


def check_drawn(driver, topo, what):
    """The answer on the page against viapath route; returns the route's nodes."""
    answer = driver.execute_script("return viapath.answer()")
    a, b = (w["node"] for w in answer["waypoints"])
    placed = driver.execute_script("return viapath.points()")
    check([a, b] == [nearest(tuple(p)) for p in placed],
          "%s: A and B snapped to the nodes nearest to where they were put" % what)
    tool = tool_route(topo, a, b)
    route = answer["routes"][0]
    line = route["geometry"]["coordinates"]
    check(line == tool["line"] and len(line) > len(tool["nodes"]),
          "%s: the route drawn is viapath route's from %d to %d, along the roads" % (what, a, b))
    shown = driver.find_element(By.ID, "length").text
    metres = re.findall(r"([0-9.]+) m\)?$", shown)
    check(metres and float(metres[0]) == round(f32(tool["length"]), 1),
          "%s: length shown '%s', viapath route %s" % (what, shown, tool["length"]))
    # The route's colour on the canvas halfway along its longer steps, away from A and B.
    colour = driver.execute_script(
        "const c = viapath.routeColour; return [1, 3, 5].map(i => parseInt(c.substr(i, 2), 16))")
    # One round trip to the page for all points (each is a few milliseconds).
    ends = page_map(driver, "toScreen", [WHERE[n] for n in (a, b)])
    mids = [((p[0] + q[0]) / 2, (p[1] + q[1]) / 2) for p, q in zip(line, line[1:])]
    away = [m for m, at in zip(mids, page_map(driver, "toScreen", mids))
            if min(abs(at[0] - e[0]) + abs(at[1] - e[1]) for e in ends) >= 30]
    tried = len(away)
    seen = sum(all(abs(px[i] - colour[i]) <= 40 for i in range(3))
               for px in page_map(driver, "pixelAt", away))
    check(tried >= 5 and seen >= 0.8 * tried,
          "%s: the route's colour along it on the canvas (%d of %d)" % (what, seen, tried))
    return tool["nodes"]


def main():
    directory = workdir()
    topo = os.path.join(directory, "andorra.topo")
    status, _, err = run("convert", EXTRACT, topo)
    if status != 0:
        raise AssertionError("convert: " + err)
    WHERE.update(read_coords(os.path.join(directory, "andorra.coords")))
    a, b = 300, 900
    # B is dragged to a node that A reaches, far from both.
    c = max(reached_from(topo, a, range(1000, 1700, 25), directory),
            key=lambda n: min(metres(WHERE[n], WHERE[a]), metres(WHERE[n], WHERE[b])))
    server = Server(topo, "--threads", "2", "--attribution", "© OpenStreetMap contributors")
    profile = tempfile.mkdtemp(prefix="viapath-chromium-", dir=directory)
    driver = browser(profile)
    try:
        driver.get(server.base + "/")
        wait_for(driver, "window.viapath && viapath.ready", "the network drawn")
        canvas = driver.find_element(By.ID, "map")
        click_at(driver, canvas, a)
        check(driver.execute_script("return viapath.routed") == 0, "one click: no route yet")
        click_at(driver, canvas, b)
        wait_for(driver, "viapath.routed >= 1", "a route after two clicks")
        nodes = check_drawn(driver, topo, "clicked A and B")
        alternatives = driver.find_elements(By.CSS_SELECTOR, "#alternatives li")
        answer = driver.execute_script("return viapath.answer()")
        check(len(alternatives) == len(answer["routes"]) - 1 >= 1,
              "the alternatives listed (%d)" % len(alternatives))
        check(driver.find_element(By.ID, "time").text.endswith("min"), "the time shown")
        check("OpenStreetMap" in driver.find_element(By.ID, "attribution").text, "attribution")
        shot = os.path.join(directory, "map.png")
        driver.save_screenshot(shot)
        if os.environ.get("VIAPATH_SCREENSHOT"):
            shutil.copy(shot, os.environ["VIAPATH_SCREENSHOT"])

        # Drag B to another node: a new route from A.
        bx, by = driver.execute_script("return viapath.toScreen(%r, %r)" % WHERE[b])
        tx, ty = driver.execute_script("return viapath.toScreen(%r, %r)" % WHERE[c])
        w, h = canvas.size["width"], canvas.size["height"]
        pointer(driver).move_to_element_with_offset(canvas, bx - w / 2, by - h / 2) \
            .click_and_hold().move_by_offset((tx - bx) / 2, (ty - by) / 2) \
            .move_by_offset((tx - bx) / 2, (ty - by) / 2).release().perform()
        wait_for(driver, "viapath.routed >= 2", "a route after dragging B")
        moved = check_drawn(driver, topo, "dragged B")
        check(moved[0] == nodes[0] and moved[-1] != nodes[-1], "B moved, A stayed")

        # Zoom in twice: the same route, drawn larger.
        before = driver.execute_script("return viapath.toScreen(%r, %r)" % WHERE[c])
        driver.find_element(By.ID, "zoom-in").click()
        driver.find_element(By.ID, "zoom-in").click()
        after = driver.execute_script("return viapath.toScreen(%r, %r)" % WHERE[c])
        check(before != after, "zoom changes the view")
        check_drawn(driver, topo, "zoomed in")
        errors = [e for e in driver.get_log("browser") if e["level"] == "SEVERE"]
        check(not errors, "no errors in the page: %s" % errors[:2])
    finally:
        driver.quit()
        status, log = server.stop()
    check(status == 0, "the server stopped cleanly")
    finish()


main()
