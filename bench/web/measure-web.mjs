// The browser build's figures on a phone-sized page (844x390 at density 3) in
// headless Chromium, served by scripts/web-server.py:
//   - the time from navigation to the start panel on a fresh visit, throttled
//     to fast 4G (9 Mbit/s down, 170 ms) and slow 4G (1.6 Mbit/s, 562.5 ms),
//     and the bytes that crossed the wire for it;
//   - the share of a core the page's main thread spends while nothing moves:
//     the policy card before the first tap (no sound yet), the start panel, level 1
//     before drawing, and the result panel after a win (its "new best" badge pulses).
//   node bench/web/measure-web.mjs [BUILD_WEB_DIR] [RENDERER]   (RENDERER: software (default) or opengles2)
//   TWINKISS_IDLE_ONLY=1 skips the timed loads, TWINKISS_LOAD_ONLY=1 the idle screens. Needs tests/web's packages (scripts/test-web.sh installs them).
import { createRequire } from "node:module";
import { execFileSync, spawn } from "node:child_process";
import fs from "node:fs";
import path from "node:path";

const require = createRequire(new URL("../../tests/web/package.json", import.meta.url));
const puppeteer = require("puppeteer-core");
const root = path.resolve(process.argv[2] || new URL("../../build/web", import.meta.url).pathname);
const renderer = process.argv[3] || "software";
const serverScript = new URL("../../scripts/web-server.py", import.meta.url).pathname;
const PHONE = { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const PROFILES = [
  { name: "fast 4G", latency: 170, down: 9e6 / 8, up: 1.5e6 / 8 },
  { name: "slow 4G", latency: 562.5, down: 1.6e6 / 8, up: 0.75e6 / 8 },
];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const server = spawn("python3", [serverScript, root, "0"], { stdio: ["ignore", "pipe", "inherit"],
                                                            env: { ...process.env, TWINKISS_WEB_QUIET: "1" } });
const port = await new Promise((resolve) =>
  server.stdout.on("data", (d) => { const m = String(d).match(/127\.0\.0\.1:(\d+)/); if (m) resolve(+m[1]); }));
const url = `http://127.0.0.1:${port}/?renderer=${renderer}`;
const chromium = process.env.CHROMIUM || execFileSync("which", ["chromium"]).toString().trim();
const args = ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
              "--disable-component-update", "--disable-sync"];
if (process.getuid?.() === 0) args.push("--no-sandbox");

async function fresh() { // a first visit: nothing cached, no service worker
  const userDataDir = fs.mkdtempSync("/tmp/twinkiss-bench-");
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args, userDataDir });
  const page = await browser.newPage();
  await page.setViewport(PHONE);
  const cdp = await page.createCDPSession();
  await cdp.send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 1 });
  return { browser, page, cdp, close: async () => { await browser.close(); fs.rmSync(userDataDir, { recursive: true, force: true }); } };
}
const state = (page) => page.evaluate(() => (window.Module && Module._twinkiss_state ? twinkissState() : null));
async function waitFor(page, test, seconds) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const s = await state(page).catch(() => null);
    if (s && s.objects && test(s)) return s;
    if (Date.now() > end) throw new Error("timed out");
    await sleep(25);
  }
}
const object = (s, name) => s.objects.find((o) => o.name === name && o.active);
const startPanel = (s) => object(s, "PlayButton") && s.log.some((l) => l.includes("first frame drawn"));

// ---------------------------------------------------------------- time to the start panel
for (const p of process.env.TWINKISS_IDLE_ONLY ? [] : PROFILES) {
  const times = [], arrived = []; // the start panel; the last byte of the files it needs
  let bytes = 0;
  for (let run = 0; run < 3; run++) {
    const { page, cdp, close } = await fresh();
    await cdp.send("Network.enable");
    await cdp.send("Network.emulateNetworkConditions", { offline: false, latency: p.latency,
                                                         downloadThroughput: p.down, uploadThroughput: p.up });
    let wire = 0, lastByte = 0;
    cdp.on("Network.loadingFinished", (e) => { wire += e.encodedDataLength; lastByte = Date.now(); });
    const t0 = Date.now();
    await page.goto(url, { waitUntil: "domcontentloaded" });
    await waitFor(page, startPanel, 120);
    times.push(Date.now() - t0);
    arrived.push(lastByte - t0);
    bytes = wire;
    await close();
  }
  times.sort((a, b) => a - b);
  arrived.sort((a, b) => a - b);
  console.log(`${p.name}: start panel after ${(times[1] / 1000).toFixed(2)} s (median of 3: ` +
              `${times.map((t) => (t / 1000).toFixed(2)).join(", ")}), the files all there after ` +
              `${(arrived[1] / 1000).toFixed(2)} s, ${(bytes / 1e6).toFixed(2)} MB on the wire`);
}

// ---------------------------------------------------------------- idle
if (process.env.TWINKISS_LOAD_ONLY) { server.kill(); process.exit(0); }
const { page, cdp, close } = await fresh();
await page.goto(url, { waitUntil: "load" });
await page.bringToFront();
let s = await waitFor(page, startPanel, 60);
async function tap(name) {
  s = await state(page);
  const o = object(s, name);
  const [x, y, w, h] = o.components.RectTransform.screenRect;
  const p = [(x + w / 2) * PHONE.width / s.screen.w, PHONE.height - (y + h / 2) * PHONE.height / s.screen.h];
  for (const type of ["touchStart", "touchEnd"]) {
    await cdp.send("Input.dispatchTouchEvent", { type, touchPoints: type === "touchEnd" ? [] : [{ x: p[0], y: p[1], id: 0 }] });
    await sleep(100);
  }
}
// CPU time of every process of the browser (the page's, the compositor's, the browser's own):
// what a still screen costs, whatever else the machine is doing.
const browserCdp = await page.browser().target().createCDPSession();
const cpu = async () => {
  const { processInfo } = await browserCdp.send("SystemInfo.getProcessInfo");
  const by = {};
  for (const p of processInfo) by[p.type] = (by[p.type] || 0) + p.cpuTime;
  return by;
};
async function busy(label, seconds = 5) {
  await sleep(1500); // let animations end
  const a = await cpu(), t0 = Date.now();
  await sleep(seconds * 1000);
  const b = await cpu(), wall = (Date.now() - t0) / 1000;
  const share = (k) => (100 * ((b[k] || 0) - (a[k] || 0)) / wall).toFixed(1);
  const all = Object.keys(b).reduce((sum, k) => sum + (b[k] - (a[k] || 0)), 0);
  console.log(`idle, ${label}: ${(100 * all / wall).toFixed(1)} % of a core in all ` +
              `(${Object.keys(b).map((k) => `${k} ${share(k)} %`).join(", ")})`);
}
await busy("the policy card, before the first tap (no sound yet)");
for (const name of ["AcceptToggle", "AcceptButton"]) if (object(s, name)) await tap(name);
await busy("start panel");
await tap("PlayButton");
await busy("level 1, nothing drawn");
// Level 1 won with its stored line (tests/solutions/level1.txt), then the result panel.
s = await state(page);
const cam = s.objects.find((o) => o.components.Camera);
const k = s.screen.h / (2 * cam.components.Camera.orthographicSize);
const toPage = ([wx, wy]) => [(s.screen.w / 2 + (wx - cam.position[0]) * k) * PHONE.width / s.screen.w,
                              PHONE.height - (s.screen.h / 2 + (wy - cam.position[1]) * k) * PHONE.height / s.screen.h];
const line = [[-1.4, 0.55], [-1.3, 0.5], [0, -0.1], [1.3, 0.5]].map(toPage);
const touch = (type, p) => cdp.send("Input.dispatchTouchEvent", { type, touchPoints: p ? [{ x: p[0], y: p[1], id: 0 }] : [] });
await touch("touchStart", line[0]);
for (let i = 1; i < line.length; i++)
  for (let j = 1; j <= 10; j++) {
    await touch("touchMove", line[i - 1].map((v, c) => v + (line[i][c] - v) * j / 10));
    await sleep(20);
  }
await touch("touchEnd");
await sleep(200);
await tap("StartButton");
await waitFor(page, (s) => object(s, "ScorePanel"), 30);
await busy("result panel");
console.log(`renderer ${renderer}`);
await close();
server.kill();
