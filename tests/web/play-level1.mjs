// Plays the browser build in headless Chromium as a player on a phone would:
// a landscape phone page (844x390 CSS pixels at density 3), touch only, served
// by the project's own server (scripts/web-server.py) with its compressed files.
// The first tap starts the sound; the picture fills the whole canvas at the
// device's pixels; level 1 is won with the stored solution drawn as a finger
// drag; the win is kept after a reload, which the service worker serves; the
// game starts again with the server gone; the whole visit stays under 3 MB on
// the wire. Then the picture is checked at densities 1, 2 and 2.625 on both
// render paths. Prints the figures of the run.
//   node play-level1.mjs [BUILD_WEB_DIR]      (CHROMIUM=/path overrides the browser)
import puppeteer from "puppeteer-core";
import { execFileSync, spawn } from "node:child_process";
import fs from "node:fs";
import net from "node:net";
import path from "node:path";

const root = path.resolve(process.argv[2] || new URL("../../build/web", import.meta.url).pathname);
const serverScript = new URL("../../scripts/web-server.py", import.meta.url).pathname;
const SOLUTION = [[-1.4, 0.55], [-1.3, 0.5], [0, -0.1], [1.3, 0.5]]; // tests/solutions/level1.txt: a small V
const PHONE = { width: 844, height: 390, deviceScaleFactor: 3 };
const WIRE_LIMIT = 3e6;
// Level 1 as a level code (`leveltool encode assets/LevelDataDoc.xml 1`): the stored line wins it.
const LEVEL1_CODE = "tk1.EAvKA9gjAAECgjAAX_8NVg";

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? "ok  " : "FAIL"} ${what}`);
  if (!ok) failures++;
  return ok;
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// ---------------------------------------------------------------- the server
// The project's server behind a pass-through that counts what crosses the wire
// and can be cut, as a phone going offline.
const server = spawn("python3", [serverScript, root, "0"], { stdio: ["ignore", "pipe", "inherit"],
                                                            env: { ...process.env, TWINKISS_WEB_QUIET: "1" } });
const serverPort = await new Promise((resolve, reject) => {
  server.stdout.on("data", (d) => { const m = String(d).match(/127\.0\.0\.1:(\d+)/); if (m) resolve(+m[1]); });
  server.on("exit", (code) => reject(new Error(`the web server stopped (exit ${code})`)));
});
const wire = { down: 0, up: 0, offline: false };
const sockets = new Set();
const relay = net.createServer((client) => {
  if (wire.offline) { client.destroy(); return; }
  const upstream = net.connect(serverPort, "127.0.0.1");
  for (const s of [client, upstream]) { sockets.add(s); s.on("close", () => sockets.delete(s)); s.on("error", () => {}); }
  upstream.on("data", (d) => { wire.down += d.length; });
  client.on("data", (d) => { wire.up += d.length; });
  client.pipe(upstream).pipe(client);
});
await new Promise((r) => relay.listen(0, "127.0.0.1", r));
const origin = `http://127.0.0.1:${relay.address().port}`;
function goOffline() {
  wire.offline = true;
  for (const s of sockets) s.destroy();
}

// ---------------------------------------------------------------- the browser
function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
    try { return execFileSync("which", [name]).toString().trim(); } catch { /* next */ }
  }
  throw new Error("no chromium found on PATH (set CHROMIUM)");
}
// No autoplay exemption: sound must start from the player's own tap.
const args = ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
              "--disable-component-update", "--disable-sync"];
if (process.getuid?.() === 0) args.push("--no-sandbox"); // Chromium refuses to start as root otherwise
const userDir = fs.mkdtempSync("/tmp/twinkiss-chromium-");
const browser = await puppeteer.launch({ executablePath: findChromium(), headless: true, args,
                                         userDataDir: userDir });

const warnings = []; // the game's and the page's, in order
async function phonePage(view) {
  const page = await browser.newPage();
  // The game's own warnings and errors, and the page's; not its info lines.
  page.on("console", (m) => {
    const t = m.text();
    if ((m.type() === "warn" || m.type() === "error") && !t.startsWith("[info]") && !t.includes("GL Driver Message")) {
      console.log("page:", t);
      // The browser's own notes (deprecations, fallbacks) are not the game's.
      if (/^\[(warning|error)\]|^twinkiss:/.test(t)) warnings.push(t);
    }
  });
  await page.setViewport({ ...view, isMobile: true, hasTouch: true });
  const cdp = await page.createCDPSession();
  await cdp.send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 1 });
  return { page, cdp };
}
const { page, cdp } = await phonePage(PHONE);

const state = (p = page) => p.evaluate(() => (window.Module && Module._twinkiss_state ? twinkissState() : null));
async function waitFor(what, test, seconds, p = page) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const s = await state(p).catch(() => null);
    if (s && test(s)) return s;
    if (Date.now() > end) { check(false, `${what} (waited ${seconds} s)`); return s; }
    await sleep(50);
  }
}
const object = (s, name) => s.objects.find((o) => o.name === name && o.active);
// n frames of the page; a page that has lost the front (a tab it opened) waits a second instead.
const frames = (n) => page.evaluate((n) => new Promise((r) => {
  const step = () => (--n <= 0 ? r() : requestAnimationFrame(step));
  requestAnimationFrame(step);
  setTimeout(r, 1000);
}), n);

// Game pixels count y up from the bottom; the canvas fills the page (no safe-area insets here).
const toPage = (s, [x, y]) => [x * PHONE.width / s.screen.w, PHONE.height - y * PHONE.height / s.screen.h];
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

// A screenshot's pixels, decoded by the page itself: colours per quarter and samples.
async function picture(p, png, probes = {}) {
  return p.evaluate(async (b64, probes) => {
    const img = new Image();
    img.src = "data:image/png;base64," + b64;
    await img.decode();
    const cv = new OffscreenCanvas(img.width, img.height);
    const g = cv.getContext("2d");
    g.drawImage(img, 0, 0);
    const quarters = [];
    for (const [qx, qy] of [[0, 0], [1, 0], [0, 1], [1, 1]]) {
      const w = Math.floor(img.width / 2), h = Math.floor(img.height / 2);
      const d = g.getImageData(qx * w, qy * h, w, h).data;
      const seen = new Set();
      for (let i = 0; i < d.length; i += 4 * 7) seen.add((d[i] >> 3) << 10 | (d[i + 1] >> 3) << 5 | d[i + 2] >> 3);
      quarters.push(seen.size);
    }
    const samples = {};
    for (const [name, pts] of Object.entries(probes))
      samples[name] = pts.map(([x, y]) => Array.from(g.getImageData(Math.round(x), Math.round(y), 1, 1).data));
    return { width: img.width, height: img.height, quarters, samples };
  }, png.toString("base64"), probes);
}
// The canvas holds the device's pixels and the whole of it is drawn.
async function checkPicture(p, view, label) {
  const info = await p.evaluate(() => ({ w: canvas.width, h: canvas.height,
                                         cw: canvas.clientWidth, ch: canvas.clientHeight, dpr: devicePixelRatio }));
  const want = [Math.round(info.cw * info.dpr), Math.round(info.ch * info.dpr)];
  check(Math.abs(info.w - want[0]) <= 1 && Math.abs(info.h - want[1]) <= 1,
        `${label}: the canvas has the device's pixels (${info.w}x${info.h}, page ${info.cw}x${info.ch} at ${info.dpr})`);
  const pic = await picture(p, await p.screenshot());
  check(pic.quarters.every((n) => n >= 6), `${label}: every quarter of the picture is drawn (colours ${pic.quarters.join(", ")})`);
  return pic;
}
// Share of the card's inner pixels that have the card's own colour (screenshot pixels).
function cardShare(pic, s, name) {
  const c = object(s, name).components.Image.color.map((v) => Math.round(v * 255));
  const hits = pic.samples[name].filter((d) => Math.abs(d[0] - c[0]) + Math.abs(d[1] - c[1]) + Math.abs(d[2] - c[2]) < 60);
  return hits.length / pic.samples[name].length;
}
function cardProbes(s, name) {
  const o = object(s, name);
  if (!o) return [];
  const [x, y, w, h] = o.components.RectTransform.screenRect;
  const [left, top] = toPage(s, [x, y + h]), [right, bottom] = toPage(s, [x + w, y]);
  const pts = [];
  for (let i = 1; i < 10; i++) for (let j = 1; j < 10; j++)
    pts.push([(left + (right - left) * (0.2 + 0.6 * i / 10)) * PHONE.deviceScaleFactor,
              (top + (bottom - top) * (0.2 + 0.6 * j / 10)) * PHONE.deviceScaleFactor]);
  return pts;
}

const ready = (s) => s.screen && s.objects.some((o) => o.name === "PlayButton" && o.active) &&
                     s.log.some((l) => l.includes("first frame drawn"));

const t0 = Date.now();
await page.goto(origin + "/" + (process.env.TWINKISS_WEB_QUERY || ""), { waitUntil: "load" });
await page.bringToFront(); // a background tab never runs its frames
let s = await waitFor("the game starts", ready, 90);
const firstFrameMs = Date.now() - t0;
const firstLoad = wire.down;
let median = 0, p95 = 0;
if (s) {
  check(warnings.length === 0, `no warning at start (${warnings.join(" | ") || "none"})`);
  check(s.audio === "suspended", `sound waits for the first tap (${s.audio})`);
  await checkPicture(page, PHONE, "density 3");
  // A first start asks for the policy's acceptance before anything else can be touched;
  // its pages open in a new tab, the game staying where it is.
  if (object(s, "PolicyPanel")) {
    const opened = browser.waitForTarget((t) => t.url().endsWith("/en/terms/termsofuse.html"), { timeout: 5000 })
      .catch(() => null);
    await tap("TermsButton");
    const tab = await opened;
    check(!!tab, "the terms of use open in a new tab");
    if (tab) await (await tab.page())?.close();
    await page.bringToFront();
    for (const name of ["AcceptToggle", "AcceptButton"]) if (object(s, name)) await tap(name);
    s = await waitFor("the policy panel closes", (s) => !object(s, "PolicyPanel"), 5);
  }
  s = await waitFor("sound runs after the first tap", (s) => s.audio === "running", 3);
  // Asked inside the tap (a request outside a gesture is refused) and granted; the terms'
  // tab that tap opened has taken the page out of it again since.
  check(s && /^(on|left)$/.test(s.fullscreen), `the first tap makes the page full screen (${s && s.fullscreen})`);
  // The web's services: no card speaks of a desktop or a store page; "Rate app" passes
  // the game's own address on (no share sheet in a desktop Chromium: it is copied).
  const textsOf = (s, root) => Object.entries(s.texts).filter(([p]) => p.startsWith(`/${root}/`)).map(([, t]) => t);
  await tap("StartSetButton");
  await waitFor("the settings open", (s) => object(s, "RateButton"), 5);
  await tap("RateButton");
  s = await waitFor("the rating card opens", (s) => object(s, "RatingDialog"), 5);
  let texts = s ? textsOf(s, "RatingDialog") : [];
  check(texts.includes("Share") && !texts.some((t) => /desktop|store/i.test(t)),
        `the rating card offers to share the game (${texts.join(" / ")})`);
  await tap("Choice0");
  s = await waitFor("the address is passed on", (s) => object(s, "OverlayNotice"), 5);
  texts = s ? textsOf(s, "OverlayNotice") : [];
  check(texts.some((t) => t.includes(origin + "/")), `the game's address is copied (${texts.join(" / ")})`);
  await tap("AdsClearButton");
  s = await waitFor("the purchase card opens", (s) => object(s, "PurchaseDialog"), 5);
  texts = s ? textsOf(s, "PurchaseDialog") : [];
  check(texts.some((t) => /browser/.test(t)) && !texts.some((t) => /desktop/i.test(t)),
        `the purchase card tells what a browser does (${texts.join(" / ")})`);
  await tap("Choice1");
  await waitFor("the purchase card closes", (s) => !object(s, "PurchaseDialog"), 5);
  await tap("SetCloseButton");
  await waitFor("the settings close", (s) => !object(s, "RateButton"), 5);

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
  median = gaps[Math.floor(gaps.length / 2)], p95 = gaps[Math.floor(gaps.length * 0.95)];
  s = await waitFor("the round is won", (s) => s.prefs.levelMax === 2 && object(s, "ScorePanel"), 20);
  await sleep(1200); // the panel's entrance
  s = await waitFor("the win is in the browser's store", (s) => s.persisted, 10);
  const png = await page.screenshot({ path: path.join(root, "..", "web-result.png") });
  const pic = await picture(page, png, { Card: cardProbes(s, "Card") });
  const share = cardShare(pic, s, "Card");
  check(share > 0.4, `the screenshot shows the result panel's card (${(share * 100).toFixed(0)} % of samples)`);
  check(s.log.some((l) => l.includes("Judge: success delivered")), "the judge declared success");

  // Share on the result panel: the won round plays again and goes out as a moving picture.
  await tap("ScoreShareButton");
  s = await waitFor("the replay's picture is made", (s) => s.log.some((l) => l.includes("the replay's picture")), 20);
  check(s && s.log.some((l) => /Sharing: the picture (went to the share sheet|is downloaded as [0-9]{18}\.webp)/.test(l)),
        `the replay is shared as an animated WebP (${s ? s.log.filter((l) => /picture/.test(l)).join(" | ") : "no state"})`);
  s = await waitFor("the result panel is back", (s) => object(s, "ScorePanel"), 10);

  // The offline copy is made once everything has arrived; the reload is served from it.
  const controlled = await page.evaluate(() => navigator.serviceWorker.ready.then(() => true)).catch(() => false);
  check(controlled, "the service worker is installed");
  await page.reload({ waitUntil: "load" });
  await page.bringToFront();
  s = await waitFor("the game starts again", ready, 60);
  check(s && s.prefs.levelMax === 2, `levelMax kept after a reload (${s && s.prefs.levelMax})`);
  check(warnings.length === 0, `no warning at the second start (${warnings.join(" | ") || "none"})`);
  check(await page.evaluate(() => !!navigator.serviceWorker.controller), "the service worker controls the page");

  goOffline();
  await page.reload({ waitUntil: "load" });
  await page.bringToFront();
  s = await waitFor("the game starts offline", ready, 60);
  check(s && s.prefs.levelMax === 2, `offline, the progress is there (${s && s.prefs.levelMax})`);
  check(wire.down < WIRE_LIMIT, `the whole visit is ${(wire.down / 1e6).toFixed(2)} MB on the wire (under ${WIRE_LIMIT / 1e6})`);

  // A shared level's link plays it like any level, and leaves the ninety levels' progress alone.
  const coins = s && s.prefs.coinsNum;
  const open = async (address) => {
    await page.goto("about:blank"); // a new address, not a jump within the same page
    await page.goto(address, { waitUntil: "load" });
    await page.bringToFront();
    return waitFor(`${address} starts`, ready, 60);
  };
  await open(`${origin}/#level=${LEVEL1_CODE}`);
  await tap("PlayButton");
  s = await waitFor("the link's level is shown", (s) => object(s, "StartButton") && s.state.sharedLevel?.active, 5);
  await sleep(300);
  await drag(SOLUTION);
  await tap("StartButton");
  s = await waitFor("the link's level is won", (s) => object(s, "ScorePanel"), 20);
  check(s && s.prefs.levelMax === 2 && s.prefs.coinsNum === coins,
        `a shared level leaves the progress alone (levelMax ${s && s.prefs.levelMax}, coins ${s && s.prefs.coinsNum} were ${coins})`);

  // "Open code" reads the clipboard; where the browser refuses, the page's box takes a pasted code.
  const context = browser.defaultBrowserContext();
  const openCode = async (how, before = async () => {}) => {
    await open(`${origin}/`);
    await before();
    await tap("LevelsButton");
    await waitFor("the level menu opens", (s) => object(s, "MakeButton"), 5);
    await sleep(1000); // it slides in
    await tap("MakeButton");
    await waitFor("the editor opens", (s) => object(s, "OpenCode"), 5);
    await tap("OpenCode");
    await how();
    return waitFor(`the pasted code is played (${how.name})`, (s) => object(s, "StartButton") && s.state.sharedLevel?.active, 5);
  };
  await context.overridePermissions(origin, []);
  s = await openCode(async function byHand() {
    const box = await page.waitForSelector("#paste", { visible: true, timeout: 5000 }).catch(() => null);
    const why = box ? await page.$eval("#paste-why", (e) => e.textContent) : "";
    check(/did not let|does not let/.test(why), `a refused clipboard opens the paste box, which says why ("${why}")`);
    await page.type("#paste-code", LEVEL1_CODE);
    await page.keyboard.press("Enter");
  });
  s = await waitFor("the opened level is in the browser's store", (s) => s.persisted, 10);
  await context.overridePermissions(origin, ["clipboard-read", "clipboard-sanitized-write"]);
  s = await openCode(async function fromClipboard() {}, () =>
    page.evaluate((code) => navigator.clipboard.writeText(`Play my level: ${location.origin}/#level=${code}`), LEVEL1_CODE));
  check(await page.$eval("#paste", (e) => getComputedStyle(e).display === "none"), "with the clipboard allowed, no paste box");
  // My levels after a reload: both opened codes are kept in the browser's store.
  s = await waitFor("the second level is in the browser's store", (s) => s.persisted, 10);
  await open(`${origin}/`);
  await tap("LevelsButton");
  await waitFor("the level menu opens", (s) => object(s, "MyLevelsButton"), 5);
  await sleep(1000);
  await tap("MyLevelsButton");
  s = await waitFor("My levels opens", (s) => object(s, "CloseList"), 5);
  const rows = s ? Object.entries(s.texts).filter(([p, t]) => /MyLevels\/Row\d\/Name$/.test(p) && t &&
                                                  s.objects.some((o) => o.path === p && o.active)).map(([, t]) => t) : [];
  check(rows.length === 2, `My levels keeps both opened levels after a reload (${rows.join(" / ")})`);
}
await page.close();

// The picture at other densities and on both render paths, from the offline copy.
for (const renderer of ["software", "opengles2"]) {
  for (const dpr of [1, 2, 2.625]) {
    const view = { width: PHONE.width, height: PHONE.height, deviceScaleFactor: dpr };
    const { page: p } = await phonePage(view);
    await p.goto(`${origin}/?renderer=${renderer}`, { waitUntil: "load" });
    await p.bringToFront();
    const st = await waitFor(`${renderer} at ${dpr}: the game starts`, ready, 60, p);
    if (st) await checkPicture(p, view, `${renderer} at ${dpr}`);
    await p.close();
  }
}

console.log(`figures: first load ${(firstLoad / 1e6).toFixed(2)} MB on the wire, whole visit ` +
            `${(wire.down / 1e6).toFixed(2)} MB; first frame ${firstFrameMs} ms after navigation; ` +
            `round frames median ${median.toFixed(1)} ms, 95th ${p95.toFixed(1)} ms (${(1000 / median).toFixed(0)} fps)`);
await browser.close();
relay.close();
server.kill();
fs.rmSync(userDir, { recursive: true, force: true });
console.log(`${failures ? 0 : 1} passed, ${failures ? 1 : 0} failed`);
process.exit(failures ? 1 : 0);
