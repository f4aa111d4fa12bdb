// Plays level 1 of the browser build in headless Chromium by touch, as a player
// on a phone would: the stored solution drawn as a finger drag, then the start
// button. Expects the win and the result panel on screen, reloads the page and
// expects the unlocked level to be kept. Prints the figures of the run.
//   node play-level1.mjs [BUILD_WEB_DIR]      (CHROMIUM=/path overrides the browser)
import puppeteer from "puppeteer-core";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import zlib from "node:zlib";

const root = path.resolve(process.argv[2] || new URL("../../build/web", import.meta.url).pathname);
const SOLUTION = [[-1.4, 0.55], [-1.3, 0.5], [0, -0.1], [1.3, 0.5]]; // tests/solutions/level1.txt: a small V
const VIEW = { width: 1280, height: 720 };

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? "ok  " : "FAIL"} ${what}`);
  if (!ok) failures++;
  return ok;
}

// ---------------------------------------------------------------- the server
const TYPES = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
                ".data": "application/octet-stream" };
const sent = { raw: 0, gzip: 0, files: 0 };
const gzipCache = new Map();
const server = http.createServer((req, res) => {
  const name = decodeURIComponent(new URL(req.url, "http://x").pathname);
  const file = path.join(root, name === "/" ? "index.html" : name);
  // Only files of the build folder, never a path that climbs out of it.
  if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
    res.writeHead(404).end();
    return;
  }
  const body = fs.readFileSync(file);
  const headers = { "Content-Type": TYPES[path.extname(file)] || "application/octet-stream",
                    "Cache-Control": "no-cache" };
  sent.files++;
  sent.raw += body.length;
  let out = body;
  if (/\bgzip\b/.test(req.headers["accept-encoding"] || "")) {
    if (!gzipCache.has(file)) gzipCache.set(file, zlib.gzipSync(body, { level: 9 }));
    out = gzipCache.get(file);
    headers["Content-Encoding"] = "gzip";
  }
  sent.gzip += out.length;
  res.writeHead(200, headers).end(out);
});
await new Promise((r) => server.listen(0, "127.0.0.1", r));
const url = `http://127.0.0.1:${server.address().port}/${process.env.TWINKISS_WEB_QUERY || ""}`;

// ---------------------------------------------------------------- the browser
function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
    try { return execFileSync("which", [name]).toString().trim(); } catch { /* next */ }
  }
  throw new Error("no chromium found on PATH (set CHROMIUM)");
}
const args = ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
              "--disable-component-update", "--disable-sync", "--autoplay-policy=no-user-gesture-required"];
if (process.getuid?.() === 0) args.push("--no-sandbox"); // Chromium refuses to start as root otherwise
const userDir = fs.mkdtempSync("/tmp/twinkiss-chromium-");
const browser = await puppeteer.launch({ executablePath: findChromium(), headless: true, args,
                                         userDataDir: userDir });
const page = await browser.newPage();
// The game's own warnings and errors, and the page's; not its info lines.
page.on("console", (m) => {
  const t = m.text();
  if ((m.type() === "warn" || m.type() === "error") && !t.startsWith("[info]") && !t.includes("GL Driver Message"))
    console.log("page:", t);
});
await page.setViewport({ ...VIEW, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
const cdp = await page.createCDPSession();
await cdp.send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 1 });

const state = () => page.evaluate(() => (window.Module && Module._twinkiss_state ? twinkissState() : null));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
async function waitFor(what, test, seconds) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const s = await state().catch(() => null);
    if (s && test(s)) return s;
    if (Date.now() > end) { check(false, `${what} (waited ${seconds} s)`); return s; }
    await sleep(50);
  }
}
const object = (s, name) => s.objects.find((o) => o.name === name && o.active);
const frames = (n) => page.evaluate((n) => new Promise((r) => {
  const step = () => (--n <= 0 ? r() : requestAnimationFrame(step));
  requestAnimationFrame(step);
}), n);

// Game pixels count y up from the bottom; the canvas fills the page.
const toPage = (s, [x, y]) => [x * VIEW.width / s.screen.w, VIEW.height - y * VIEW.height / s.screen.h];
function worldToGame(s, [wx, wy]) {
  const cam = s.objects.find((o) => o.components.Camera);
  const size = cam.components.Camera.orthographicSize;
  const k = s.screen.h / (2 * size);
  return [s.screen.w / 2 + (wx - cam.position[0]) * k, s.screen.h / 2 + (wy - cam.position[1]) * k];
}
async function touch(type, p) {
  await cdp.send("Input.dispatchTouchEvent", {
    type, touchPoints: type === "touchEnd" ? [] : [{ x: p[0], y: p[1], id: 0, radiusX: 1, radiusY: 1 }] });
}
async function tap(name) {
  const s = await state();
  const o = object(s, name);
  if (!check(!!o, `${name} is on screen`)) return;
  const [x, y, w, h] = o.components.RectTransform.screenRect;
  const p = toPage(s, [x + w / 2, y + h / 2]);
  await touch("touchStart", p);
  await frames(2);
  await touch("touchEnd", p);
  await frames(2);
}
async function drag(points) { // world points; a finger moves a little every frame
  const s = await state();
  const px = points.map((w) => toPage(s, worldToGame(s, w)));
  await touch("touchStart", px[0]);
  await frames(2);
  for (let i = 1; i < px.length; i++) {
    const [a, b] = [px[i - 1], px[i]];
    const steps = Math.max(1, Math.ceil(Math.hypot(b[0] - a[0], b[1] - a[1]) / 12));
    for (let k = 1; k <= steps; k++) {
      await touch("touchMove", [a[0] + (b[0] - a[0]) * k / steps, a[1] + (b[1] - a[1]) * k / steps]);
      await frames(1);
    }
  }
  await touch("touchEnd", px[px.length - 1]);
  await frames(2);
}
// Share of the card's inner pixels that have the card's own colour in a screenshot.
async function cardShare(png, s, name) {
  const o = object(s, name);
  if (!o) return 0;
  const [x, y, w, h] = o.components.RectTransform.screenRect;
  const [left, top] = toPage(s, [x, y + h]);
  const [right, bottom] = toPage(s, [x + w, y]);
  const c = o.components.Image.color.map((v) => Math.round(v * 255));
  return page.evaluate(async (b64, box, c) => {
    const img = new Image();
    img.src = "data:image/png;base64," + b64;
    await img.decode();
    const cv = new OffscreenCanvas(img.width, img.height);
    const g = cv.getContext("2d");
    g.drawImage(img, 0, 0);
    let hit = 0, n = 0;
    for (let i = 1; i < 10; i++) for (let j = 1; j < 10; j++) {
      const px = box.left + (box.right - box.left) * (0.2 + 0.6 * i / 10);
      const py = box.top + (box.bottom - box.top) * (0.2 + 0.6 * j / 10);
      const d = g.getImageData(Math.round(px), Math.round(py), 1, 1).data;
      n++;
      if (Math.abs(d[0] - c[0]) + Math.abs(d[1] - c[1]) + Math.abs(d[2] - c[2]) < 60) hit++;
    }
    return hit / n;
  }, png.toString("base64"), { left, top, right, bottom }, c);
}

const ready = (s) => s.screen && s.objects.some((o) => o.name === "PlayButton" && o.active) &&
                     s.log.some((l) => l.includes("first frame drawn"));
const t0 = Date.now();
await page.goto(url, { waitUntil: "load" });
await page.bringToFront(); // a background tab never runs its frames
let s = await waitFor("the game starts", ready, 90);
const firstFrameMs = Date.now() - t0;
const loadBytes = { ...sent };
if (s) {
  // A first start asks for the policy's acceptance before anything else can be touched.
  if (object(s, "PolicyPanel")) {
    for (const name of ["AcceptToggle", "AcceptButton"]) if (object(s, name)) await tap(name);
    s = await waitFor("the policy panel closes", (s) => !object(s, "PolicyPanel"), 5);
  }
  await tap("PlayButton");
  s = await waitFor("level 1 is shown", (s) => object(s, "StartButton") && !object(s, "StartGamePanel"), 5);
  await sleep(300);
  await drag(SOLUTION);
  await tap("StartButton");
  // Frame times while the round runs.
  const times = await page.evaluate(() => new Promise((r) => {
    const t = [];
    const step = (now) => { t.push(now); if (t.length < 181) requestAnimationFrame(step); else r(t); };
    requestAnimationFrame(step);
  }));
  const gaps = times.slice(1).map((v, i) => v - times[i]).sort((a, b) => a - b);
  const median = gaps[Math.floor(gaps.length / 2)], p95 = gaps[Math.floor(gaps.length * 0.95)];
  s = await waitFor("the round is won", (s) => s.prefs.levelMax === 2 && object(s, "ScorePanel"), 20);
  await sleep(1200); // the panel's entrance
  s = await waitFor("the win is in the browser's store", (s) => s.persisted, 10);
  const png = await page.screenshot({ path: path.join(root, "..", "web-result.png") });
  const share = await cardShare(png, s, "Card");
  check(share > 0.4, `the screenshot shows the result panel's card (${(share * 100).toFixed(0)} % of samples)`);
  check(s.log.some((l) => l.includes("Judge: success delivered")), "the judge declared success");

  await page.reload({ waitUntil: "load" });
  await page.bringToFront();
  s = await waitFor("the game starts again", ready, 60);
  check(s && s.prefs.levelMax === 2, `levelMax kept after a reload (${s && s.prefs.levelMax})`);

  console.log(`figures: first load ${loadBytes.files} files, ${(loadBytes.raw / 1e6).toFixed(2)} MB raw, ` +
              `${(loadBytes.gzip / 1e6).toFixed(2)} MB gzip; first frame ${firstFrameMs} ms after navigation; ` +
              `round frames median ${median.toFixed(1)} ms, 95th ${p95.toFixed(1)} ms ` +
              `(${(1000 / median).toFixed(0)} fps)`);
}
await browser.close();
server.close();
fs.rmSync(userDir, { recursive: true, force: true });
console.log(`${failures ? 0 : 1} passed, ${failures ? 1 : 0} failed`);
process.exit(failures ? 1 : 0);
