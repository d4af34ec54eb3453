// The map page of viapath serve: the network drawn on a canvas from its own
// coordinates (no tiles, nothing fetched but the server's own answers), pan
// and zoom, A and B by click or drag, the route and its alternatives from the
// route service, coloured by their detour.
"use strict";

const canvas = document.getElementById("map");
const ctx = canvas.getContext("2d");
const $ = (id) => document.getElementById(id);

const state = {
  about: null,       // /viapath/v1/about
  segments: null,    // projected network, x1 y1 x2 y2 ...
  view: { cx: 0, cy: 0, scale: 1 },  // centre (projected) and pixels per unit
  points: [],        // A and B as [x, y] in the network's coordinates
  answer: null,      // the last route answer
  pending: 0,        // number of the route request in flight
};

// Web Mercator for longitude/latitude (degrees of longitude as the unit), the
// coordinates themselves for a planar network; y grows upward.
function project(x, y) {
  if (!state.about.lonlat) return [x, y];
  const phi = (Math.max(-85, Math.min(85, y)) * Math.PI) / 180;
  return [x, (Math.log(Math.tan(Math.PI / 4 + phi / 2)) * 180) / Math.PI];
}
function unproject(px, py) {
  if (!state.about.lonlat) return [px, py];
  return [px, (Math.atan(Math.exp((py * Math.PI) / 180)) * 360) / Math.PI - 90];
}
function toScreen(x, y) {
  const [px, py] = project(x, y);
  const v = state.view;
  return [(px - v.cx) * v.scale + canvas.clientWidth / 2,
          canvas.clientHeight / 2 - (py - v.cy) * v.scale];
}
function fromScreen(sx, sy) {
  const v = state.view;
  return unproject((sx - canvas.clientWidth / 2) / v.scale + v.cx,
                   (canvas.clientHeight / 2 - sy) / v.scale + v.cy);
}

function fit() {
  const b = state.about.bbox;
  if (!b) return;
  const [x0, y0] = project(b[0], b[1]);
  const [x1, y1] = project(b[2], b[3]);
  const w = canvas.clientWidth, h = canvas.clientHeight;
  state.view.cx = (x0 + x1) / 2;
  state.view.cy = (y0 + y1) / 2;
  state.view.scale = 0.9 * Math.min(w / Math.max(x1 - x0, 1e-9), h / Math.max(y1 - y0, 1e-9));
}

function zoom(factor, sx, sy) {
  const v = state.view;
  const before = [(sx - canvas.clientWidth / 2) / v.scale + v.cx,
                  (canvas.clientHeight / 2 - sy) / v.scale + v.cy];
  v.scale *= factor;
  v.cx = before[0] - (sx - canvas.clientWidth / 2) / v.scale;
  v.cy = before[1] - (canvas.clientHeight / 2 - sy) / v.scale;
  draw();
}

// Green for the least detour to red for the most.
function detourColour(rank, count) {
  const t = count > 1 ? rank / (count - 1) : 0;
  return `hsl(${Math.round(120 * (1 - t))}, 75%, 42%)`;
}
const ROUTE_COLOUR = "#1f4fd1";

function line(coords, colour, width) {
  ctx.strokeStyle = colour;
  ctx.lineWidth = width;
  ctx.lineJoin = ctx.lineCap = "round";
  ctx.beginPath();
  coords.forEach(([x, y], i) => {
    const [sx, sy] = toScreen(x, y);
    if (i === 0) ctx.moveTo(sx, sy);
    else ctx.lineTo(sx, sy);
  });
  ctx.stroke();
}

function marker(p, label, colour) {
  const [sx, sy] = toScreen(p[0], p[1]);
  ctx.fillStyle = colour;
  ctx.strokeStyle = "#fff";
  ctx.lineWidth = 2;
  ctx.beginPath();
  ctx.arc(sx, sy, 9, 0, 2 * Math.PI);
  ctx.fill();
  ctx.stroke();
  ctx.fillStyle = "#fff";
  ctx.font = "bold 11px sans-serif";
  ctx.textAlign = "center";
  ctx.textBaseline = "middle";
  ctx.fillText(label, sx, sy + 0.5);
}

function draw() {
  const dpr = window.devicePixelRatio || 1;
  const w = canvas.clientWidth, h = canvas.clientHeight;
  if (canvas.width !== Math.round(w * dpr) || canvas.height !== Math.round(h * dpr)) {
    canvas.width = Math.round(w * dpr);
    canvas.height = Math.round(h * dpr);
  }
  ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
  ctx.clearRect(0, 0, w, h);
  if (!state.segments) return;
  const v = state.view, s = state.segments;
  ctx.strokeStyle = "#9a9a9a";
  ctx.lineWidth = 1;
  ctx.beginPath();
  for (let i = 0; i < s.length; i += 4) {
    ctx.moveTo((s[i] - v.cx) * v.scale + w / 2, h / 2 - (s[i + 1] - v.cy) * v.scale);
    ctx.lineTo((s[i + 2] - v.cx) * v.scale + w / 2, h / 2 - (s[i + 3] - v.cy) * v.scale);
  }
  ctx.stroke();
  const routes = state.answer ? state.answer.routes : [];
  for (let k = routes.length - 1; k >= 1; --k)
    line(routes[k].geometry.coordinates, detourColour(k - 1, routes.length - 1), 4);
  if (routes.length) line(routes[0].geometry.coordinates, ROUTE_COLOUR, 5);
  const at = state.answer ? state.answer.waypoints.map((w) => w.location) : state.points;
  if (at[0]) marker(at[0], "A", "#2e7d32");
  if (at[1]) marker(at[1], "B", "#c62828");
}

function lengthText(d) {
  if (!state.about.lonlat) return `${d.toFixed(1)} units`;
  return d >= 1000 ? `${(d / 1000).toFixed(2)} km (${d.toFixed(1)} m)` : `${d.toFixed(1)} m`;
}
function timeText(s) {
  const m = Math.round(s / 60);
  if (s < 60) return `${Math.round(s)} s`;
  return m < 60 ? `${m} min` : `${Math.floor(m / 60)} h ${m % 60} min`;
}

function showAnswer() {
  const list = $("alternatives");
  list.textContent = "";
  const routes = state.answer ? state.answer.routes : [];
  $("summary").hidden = routes.length === 0;
  if (!routes.length) return;
  $("length").textContent = lengthText(routes[0].distance);
  $("length").dataset.value = String(routes[0].distance);
  $("time").textContent = timeText(routes[0].duration);
  for (let k = 1; k < routes.length; ++k) {
    const li = document.createElement("li");
    const swatch = document.createElement("span");
    swatch.className = "swatch";
    swatch.style.background = detourColour(k - 1, routes.length - 1);
    li.append(swatch, `+${lengthText(routes[k].distance - routes[0].distance)}, ` +
                      `${timeText(routes[k].duration)}`);
    list.append(li);
  }
}

async function route() {
  if (state.points.length < 2) return;
  const request = ++state.pending;
  const coords = state.points.map((p) => `${p[0]},${p[1]}`).join(";");
  const extra = state.about.max_alternatives;
  $("status").textContent = "";
  let body;
  try {
    const res = await fetch(`/route/v1/driving/${coords}?alternatives=${extra}` +
                            "&overview=full&geometries=geojson");
    body = await res.json();
  } catch (e) {
    body = { code: "NoAnswer", message: "the server did not answer" };
  }
  if (request !== state.pending) return;  // a newer request went out meanwhile
  state.answer = body.code === "Ok" ? body : null;
  if (!state.answer) $("status").textContent = `${body.code}: ${body.message}`;
  showAnswer();
  draw();
  window.viapath.routed += 1;
}

// Clicks place A, then B, then start over; a drag on A or B moves it; any
// other drag pans.
let press = null;
function markerAt(sx, sy) {
  const at = state.answer ? state.answer.waypoints.map((w) => w.location) : state.points;
  for (let i = 0; i < at.length; ++i) {
    const [mx, my] = toScreen(at[i][0], at[i][1]);
    if (Math.hypot(mx - sx, my - sy) <= 11) return i;
  }
  return -1;
}
canvas.addEventListener("mousedown", (e) => {
  press = { x: e.offsetX, y: e.offsetY, moved: false, marker: markerAt(e.offsetX, e.offsetY),
            cx: state.view.cx, cy: state.view.cy };
});
canvas.addEventListener("mousemove", (e) => {
  if (!press) return;
  if (Math.hypot(e.offsetX - press.x, e.offsetY - press.y) > 3) press.moved = true;
  if (!press.moved) return;
  if (press.marker >= 0) {
    state.points[press.marker] = fromScreen(e.offsetX, e.offsetY);
    if (state.answer) state.answer.waypoints[press.marker].location = state.points[press.marker];
  } else {
    state.view.cx = press.cx - (e.offsetX - press.x) / state.view.scale;
    state.view.cy = press.cy + (e.offsetY - press.y) / state.view.scale;
  }
  draw();
});
window.addEventListener("mouseup", (e) => {
  if (!press) return;
  const p = press;
  press = null;
  if (p.moved && p.marker >= 0) return void route();
  if (p.moved || e.target !== canvas) return;
  const here = fromScreen(e.offsetX, e.offsetY);
  if (state.points.length >= 2) {
    state.points = [];
    state.answer = null;
    showAnswer();
  }
  state.points.push(here);
  draw();
  route();
});
canvas.addEventListener("wheel", (e) => {
  e.preventDefault();
  zoom(e.deltaY < 0 ? 1.25 : 0.8, e.offsetX, e.offsetY);
}, { passive: false });
$("zoom-in").onclick = () => zoom(1.5, canvas.clientWidth / 2, canvas.clientHeight / 2);
$("zoom-out").onclick = () => zoom(1 / 1.5, canvas.clientWidth / 2, canvas.clientHeight / 2);
$("fit").onclick = () => { fit(); draw(); };
window.addEventListener("resize", draw);

// For scripts driving the page (the browser test): where a point is drawn,
// in CSS pixels of the canvas, and the colour drawn there.
window.viapath = {
  ready: false,
  routed: 0,
  toScreen,
  answer: () => state.answer,
  points: () => state.points,
  pixelAt(x, y) {
    const [sx, sy] = toScreen(x, y);
    const dpr = window.devicePixelRatio || 1;
    return Array.from(ctx.getImageData(Math.round(sx * dpr), Math.round(sy * dpr), 1, 1).data);
  },
  routeColour: ROUTE_COLOUR,
};

(async function start() {
  state.about = await (await fetch("/viapath/v1/about")).json();
  const drawing = await (await fetch("/viapath/v1/network")).json();
  state.about.bbox = drawing.bbox;
  const s = drawing.segments, out = new Float64Array(s.length);
  for (let i = 0; i < s.length; i += 2) [out[i], out[i + 1]] = project(s[i], s[i + 1]);
  state.segments = out;
  $("attribution").textContent = state.about.attribution || "";
  fit();
  draw();
  window.viapath.ready = true;
})();
