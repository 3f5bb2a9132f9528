// The page in a real browser: headless chromium, driven by puppeteer-core,
// against the built site served from a local static server.
//
// Each corpus drawing is opened through window.plotvane.open and the
// canvas's ink is compared with the native command's image of the same
// drawing at the same size (each side's ink within a few pixels of the
// other's); zoom and pan must change the view as asked; a damaged file must
// show the library's message and leave the page usable; no request may
// leave the site. Timings are reported, not asserted.
//
// Environment: PLOTVANE_WEB_OUT (the site), PLOTVANE_CLI (the native
// command), PV_CORPUS_DIR, CHROMIUM (default: chromium on PATH),
// PV_BENCH_DRAWING (a large drawing to time, optional).
// Exit 77 (skipped) when something it needs is missing, saying what.

import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const SKIP = 77;
const skip = (why) => {
  console.log('browser tests skipped: ' + why);
  process.exit(SKIP);
};

let puppeteer;
try {
  puppeteer = (await import('puppeteer-core')).default;
} catch (e) {
  skip('puppeteer-core is not installed (npm ci in web/test)');
}

const site = process.env.PLOTVANE_WEB_OUT;
const cli = process.env.PLOTVANE_CLI;
const corpus = process.env.PV_CORPUS_DIR;
if (!site || !fs.existsSync(path.join(site, 'plotvane.wasm'))) skip('no built site in ' + site);
if (!cli || !fs.existsSync(cli)) skip('no native plotvane command at ' + cli);

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(dir, name);
      if (fs.existsSync(candidate)) return candidate;
    }
  }
  return null;
}
const chromium = findChromium();
if (!chromium) skip('chromium is not installed');

// The drawings, as the corpus catalogue names them (skipped when absent).
const drawings = [
  'dxf/qcad_entities.dxf',
  'dxf/qcad_linetypes.dxf',
  'dxf/feroce_solid_hatches_r2000.dxf',
  'dxf/ink_usamap_r14.dxf',
  'dxf/oscad_dim_all.dxf',
  'dwg/grupo5_coche080_ferrari.dwg',
  'dwg/lzx_dc_9_d_indoor_r2000.dwg',
  'dwg/arx2006_drawordersolids.dwg',
  'dwg/tt_finish_r2007.dwg',
  'dwg/laser_v1_channel_r2010.dwg',
].filter((f) => corpus && fs.existsSync(path.join(corpus, f))).map((f) => path.join(corpus, f));
// A drawing of the source tree with sheets: title blocks and viewports.
const sourceRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
drawings.push(path.join(sourceRoot, 'tests/layouts/sheets.dxf'));

const W = 800, H = 600;
const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'pv-web-'));
let passed = 0, failed = 0;
const check = (ok, what) => {
  if (ok) ++passed;
  else ++failed;
  console.log((ok ? 'ok   ' : 'FAIL ') + what);
};

// The files the page may be given: the site, and /files/NAME for the test's.
const served = new Map();
const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
                '.json': 'application/json', '.ttf': 'font/ttf' };
const server = http.createServer((request, response) => {
  const url = new URL(request.url, 'http://localhost');
  let file = null;
  if (url.pathname.startsWith('/files/')) file = served.get(decodeURIComponent(url.pathname.slice(7)));
  else {
    const relative = path.normalize(decodeURIComponent(url.pathname)).replace(/^(\.\.[/\\])+/, '');
    file = path.join(site, relative === '/' ? 'index.html' : relative);
  }
  if (!file || !file.startsWith('/') || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
    response.writeHead(404);
    response.end();
    return;
  }
  response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
  fs.createReadStream(file).pipe(response);
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const origin = 'http://127.0.0.1:' + server.address().port;

const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
              '--disable-component-update', '--disable-sync', '--user-data-dir=' + path.join(tmp, 'profile')];
if (process.getuid?.() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({ executablePath: chromium, args, headless: true });

// The ink of a BMP the command wrote: 1 where a pixel is not the background.
function bmpInk(file) {
  const b = fs.readFileSync(file);
  const offset = b.readUInt32LE(10), width = b.readInt32LE(18), height = b.readInt32LE(22), bits = b.readUInt16LE(28);
  const bpp = bits / 8, stride = Math.ceil((width * bpp) / 4) * 4;
  const ink = new Uint8Array(width * height);
  for (let y = 0; y < height; ++y) {
    const row = offset + (height - 1 - y) * stride;  // bottom-up
    for (let x = 0; x < width; ++x) {
      const p = row + x * bpp;
      ink[y * width + x] = b[p] + b[p + 1] + b[p + 2] < 3 * 255 - 120 ? 1 : 0;
    }
  }
  return { width, height, ink };
}

// The canvas's ink, the same way (on a white background).
async function canvasInk(page) {
  const text = await page.evaluate(() => {
    const c = document.getElementById('drawing');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let s = '';
    for (let i = 0; i < d.length; i += 4) s += d[i] + d[i + 1] + d[i + 2] < 3 * 255 - 120 ? '1' : '0';
    return { w: c.width, h: c.height, s };
  });
  const ink = new Uint8Array(text.s.length);
  for (let i = 0; i < ink.length; ++i) ink[i] = text.s.charCodeAt(i) === 49 ? 1 : 0;
  return { width: text.w, height: text.h, ink };
}

function dilate(a, r) {
  const { width, height, ink } = a;
  const out = new Uint8Array(ink.length);
  for (let y = 0; y < height; ++y)
    for (let x = 0; x < width; ++x) {
      if (!ink[y * width + x]) continue;
      for (let dy = -r; dy <= r; ++dy)
        for (let dx = -r; dx <= r; ++dx) {
          const X = x + dx, Y = y + dy;
          if (X >= 0 && Y >= 0 && X < width && Y < height) out[Y * width + X] = 1;
        }
    }
  return out;
}

const count = (ink) => ink.reduce((n, v) => n + v, 0);

// The share of a's ink that lies within r pixels of b's.
function covered(a, b, r) {
  const near = dilate(b, r);
  let n = 0, hit = 0;
  for (let i = 0; i < a.ink.length; ++i)
    if (a.ink[i]) {
      ++n;
      hit += near[i];
    }
  return n ? hit / n : 1;
}

// The share of a's ink within r pixels of b's ink moved by (dx, dy), where
// b's moved picture reaches (not in the strips the move uncovers).
function coveredShifted(a, b, dx, dy, r) {
  const moved = new Uint8Array(b.ink.length);
  const inside = new Uint8Array(a.ink.length);
  for (let y = 0; y < b.height; ++y)
    for (let x = 0; x < b.width; ++x) {
      const X = x + dx, Y = y + dy;
      if (X < 0 || Y < 0 || X >= b.width || Y >= b.height) continue;
      inside[Y * b.width + X] = a.ink[Y * b.width + X];
      if (b.ink[y * b.width + x]) moved[Y * b.width + X] = 1;
    }
  return covered({ width: a.width, height: a.height, ink: inside }, { width: b.width, height: b.height, ink: moved }, r);
}

// The picture upside down: a control the comparison must reject.
function flipped(a) {
  const ink = new Uint8Array(a.ink.length);
  for (let y = 0; y < a.height; ++y) ink.set(a.ink.subarray(y * a.width, (y + 1) * a.width), (a.height - 1 - y) * a.width);
  return { width: a.width, height: a.height, ink };
}

const page = await browser.newPage();
await page.setViewport({ width: W, height: H, deviceScaleFactor: 1 });
const requests = [];
page.on('request', (request) => requests.push(request.url()));
const errors = [];
page.on('pageerror', (e) => errors.push(String(e)));
await page.goto(origin + '/index.html', { waitUntil: 'load' });
await page.evaluate(() => window.plotvane.ready);
const loaded = requests.length;

async function openServed(name, file) {
  served.set(name, file);
  return page.evaluate(async (n) => {
    const bytes = await (await fetch('/files/' + encodeURIComponent(n))).arrayBuffer();
    const t0 = performance.now();
    try {
      await window.plotvane.open(bytes, n);
      return { ok: true, ms: performance.now() - t0, timings: { ...window.plotvane.timings } };
    } catch (e) {
      return { ok: false, message: String(e.message || e), shown: window.plotvane.message() };
    }
  }, name);
}

const report = [];
if (drawings.length === 0) console.log('no corpus drawings found in ' + corpus + ': only the page itself is tested');
for (const drawing of drawings) {
  const file = drawing;
  const name = path.basename(drawing);
  const opened = await openServed(name, file);
  if (!opened.ok) {
    check(false, name + ' opens (' + opened.message + ')');
    continue;
  }
  const native = path.join(tmp, name + '.bmp');
  execFileSync(cli, ['--width', String(W), '--height', String(H), '-q', '-o', native, file],
               { env: { ...process.env, GALLIUM_DRIVER: 'llvmpipe' } });
  const want = bmpInk(native);
  const got = await canvasInk(page);
  fs.unlinkSync(native);
  const same = got.width === want.width && got.height === want.height;
  const inkGot = count(got.ink), inkWant = count(want.ink);
  const gotNearWant = same ? covered(got, want, 2) : 0, wantNearGot = same ? covered(want, got, 2) : 0;
  // The same comparison of the page with the image upside down tells
  // how much a picture unlike the image would pass by.
  const control = same ? Math.min(covered(got, flipped(want), 2), covered(flipped(want), got, 2)) : 0;
  check(same && inkWant > 0 && gotNearWant > 0.95 && wantNearGot > 0.95,
        `${name}: the page's ink matches the image (${(100 * gotNearWant).toFixed(1)}% of the page's ink near ` +
        `the image's, ${(100 * wantNearGot).toFixed(1)}% the other way, upside down ${(100 * control).toFixed(1)}%; ` +
        `ink ${inkGot} / ${inkWant} px)`);

  // A zoom about a point keeps the drawing there and changes the view.
  const zoomed = await page.evaluate(async () => {
    const t0 = performance.now();
    await window.plotvane.zoom(2, 400, 300);
    return performance.now() - t0;
  });
  const afterZoom = await canvasInk(page);
  check(covered(afterZoom, got, 0) < 0.9 || count(afterZoom.ink) !== inkGot, `${name}: zooming changes the view`);
  // Panning moves what is drawn by as much.
  const panned = await page.evaluate(async () => {
    const t0 = performance.now();
    await window.plotvane.pan(60, -40);
    return performance.now() - t0;
  });
  const afterPan = await canvasInk(page);
  const follows = coveredShifted(afterPan, afterZoom, 60, -40, 1);
  check(follows > 0.9, `${name}: panning moves the drawing by the drag (${(100 * follows).toFixed(1)}% in place)`);
  report.push({ name, open: opened.ms, zoom: zoomed, pan: panned, commands: opened.timings.commands });

  // Every layer hidden leaves nothing drawn; shown again, the fitted
  // picture is back.
  const layers = await page.evaluate(() => window.plotvane.layers().length);
  if (layers > 0) {
    await page.evaluate(async (n) => {
      for (let i = 0; i < n; ++i) await window.plotvane.hideLayer(i, true);
      await window.plotvane.fit();
    }, layers);
    const none = count((await canvasInk(page)).ink);
    await page.evaluate(async (n) => {
      for (let i = 0; i < n; ++i) await window.plotvane.hideLayer(i, false);
      await window.plotvane.fit();
    }, layers);
    const back = await canvasInk(page);
    check(none === 0 && covered(back, got, 0) > 0.999 && covered(got, back, 0) > 0.999,
          `${name}: hiding its ${layers} layers leaves ${none} px of ink; showing them brings the picture back`);
  }

  // The sheets, as the command draws those layouts (those it draws).
  const layouts = await page.evaluate(() => window.plotvane.layouts());
  for (let k = 1; k < Math.min(layouts.length, 4); ++k) {
    const image = path.join(tmp, name + '-sheet.bmp');
    try {
      execFileSync(cli, ['--width', String(W), '--height', String(H), '--layout', layouts[k], '-q', '-o', image, file],
                   { env: { ...process.env, GALLIUM_DRIVER: 'llvmpipe' }, stdio: 'pipe' });
    } catch (e) {
      continue;  // nothing on that sheet to draw
    }
    const sheetWant = bmpInk(image);
    fs.unlinkSync(image);
    await page.evaluate((i) => window.plotvane.showLayout(i), k);
    const sheet = await canvasInk(page);
    const blank = count(sheetWant.ink) === 0;
    const a = covered(sheet, sheetWant, 2), b = covered(sheetWant, sheet, 2);
    check(blank ? count(sheet.ink) === 0 : a > 0.95 && b > 0.95,
          `${name}: the tab of layout "${layouts[k]}" matches the command's --layout image ` +
          (blank ? '(both blank: ' + count(sheet.ink) + ' px)' : `(${(100 * a).toFixed(1)}%, ${(100 * b).toFixed(1)}%)`));
  }
  if (layouts.length > 1) await page.evaluate(() => window.plotvane.showLayout(0));
}

// A damaged drawing: the library's message on the page, then the page
// still opens a good one.
const damaged = path.join(tmp, 'damaged.dwg');
const good = path.join(tmp, 'good.dxf');
fs.writeFileSync(good, '0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n100\n21\n50\n0\nENDSEC\n0\nEOF\n');
const damagedDxf = path.join(tmp, 'damaged.dxf');
fs.writeFileSync(damagedDxf, '0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nnot a number\n');
if (corpus && fs.existsSync(path.join(corpus, 'dwg/lzx_dc_9_d_indoor_r2000.dwg'))) {
  const bytes = fs.readFileSync(path.join(corpus, 'dwg/lzx_dc_9_d_indoor_r2000.dwg'));
  fs.writeFileSync(damaged, bytes.subarray(0, 2000));
} else {
  fs.writeFileSync(damaged, Buffer.concat([Buffer.from('AC1018'), Buffer.alloc(500, 0x5a)]));
}
const notDrawing = path.join(tmp, 'picture.dxf');
fs.writeFileSync(notDrawing, Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), Buffer.alloc(100)]));
for (const bad of [damaged, damagedDxf, notDrawing]) {
  const name = path.basename(bad);
  const result = await openServed(name, bad);
  let expected = '';
  try {
    execFileSync(cli, ['-q', '-o', path.join(tmp, 'bad.png'), bad], { stdio: 'pipe' });
  } catch (e) {
    expected = String(e.stderr);
  }
  check(!result.ok && result.shown.length > 0 && result.shown === result.message && expected.includes(result.message),
        `${name}: the page shows the library's message "${result.message}" (the command: ${expected.trim()})`);
}
// Blocks fanning out to ten million lines: more shapes than a drawing of
// its size may make; the library's message, and the page goes on.
const fan = path.join(tmp, 'fan.dxf');
{
  const g = (code, value) => code + '\n' + value + '\n';
  let text = g(0, 'SECTION') + g(2, 'BLOCKS');
  text += g(0, 'BLOCK') + g(2, 'B0') + g(70, 0) + g(10, 0) + g(20, 0) + g(0, 'LINE') + g(8, 0) + g(10, 0) + g(20, 0) +
          g(11, 1) + g(21, 1) + g(0, 'ENDBLK');
  for (let k = 1; k <= 7; ++k) {
    text += g(0, 'BLOCK') + g(2, 'B' + k) + g(70, 0) + g(10, 0) + g(20, 0);
    for (let i = 0; i < 10; ++i) text += g(0, 'INSERT') + g(8, 0) + g(2, 'B' + (k - 1)) + g(10, i * 0.1) + g(20, i * 0.05);
    text += g(0, 'ENDBLK');
  }
  text += g(0, 'ENDSEC') + g(0, 'SECTION') + g(2, 'ENTITIES') + g(0, 'INSERT') + g(8, 0) + g(2, 'B7') + g(10, 0) +
          g(20, 0) + g(0, 'ENDSEC') + g(0, 'EOF');
  fs.writeFileSync(fan, text);
}
const fanned = await openServed('fan.dxf', fan);
check(!fanned.ok && fanned.shown === 'Error generating image from DXF file!',
      `a drawing fanning out to 10 million lines gets the message "${fanned.shown}"`);

// Nine million points: 72 MB of file that the native command reads in
// about 1.4 GB; past the module's 1 GiB the read fails with the library's
// message, and the page goes on.
const points = path.join(tmp, 'points.dxf');
fs.writeFileSync(points, '0\nSECTION\n2\nENTITIES\n' + '0\nPOINT\n'.repeat(9000000) + '0\nENDSEC\n0\nEOF\n');
const heavy = await openServed('points.dxf', points);
fs.unlinkSync(points);
check(!heavy.ok && heavy.shown === 'Error reading DXF file!',
      `a drawing that needs more memory than the module has gets the message "${heavy.shown}"`);

const after = await openServed('good.dxf', good);
const goodInk = after.ok ? count((await canvasInk(page)).ink) : 0;
check(after.ok && goodInk > 100 && (await page.evaluate(() => window.plotvane.message())) === '',
      `after a damaged file the page opens a good one (${goodInk} px of ink)`);

// The CJK face is fetched for a drawing with Chinese text, and only then;
// the characters then draw as the command draws them.
const cjkFace = (u) => u.endsWith('/fonts/DroidSansFallbackFull.ttf');
const textDrawing = (text) => '0\nSECTION\n2\nENTITIES\n0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n10\n1\n' + text +
                             '\n0\nENDSEC\n0\nEOF\n';
const latin = path.join(tmp, 'latin.dxf'), chinese = path.join(tmp, 'chinese.dxf');
fs.writeFileSync(latin, textDrawing('Plain text 123'));
fs.writeFileSync(chinese, textDrawing('\u4e2d\u6587\u5b57\u4f53'));
await page.goto(origin + '/index.html', { waitUntil: 'load' });
await page.evaluate(() => window.plotvane.ready);
let mark = requests.length;
await openServed('latin.dxf', latin);
const latinFetched = requests.slice(mark).some(cjkFace);
mark = requests.length;
const cjkOpened = await openServed('chinese.dxf', chinese);
const chineseFetched = requests.slice(mark).some(cjkFace);
check(!latinFetched && chineseFetched && cjkOpened.ok,
      `the CJK face is fetched for Chinese text (${chineseFetched}) and not for Latin text (${latinFetched})`);
if (cjkOpened.ok) {
  const native = path.join(tmp, 'chinese.bmp');
  execFileSync(cli, ['--width', String(W), '--height', String(H), '-q', '-o', native, chinese],
               { env: { ...process.env, GALLIUM_DRIVER: 'llvmpipe' } });
  const want = bmpInk(native), got = await canvasInk(page);
  const a = covered(got, want, 2), b = covered(want, got, 2);
  check(a > 0.95 && b > 0.95 && count(want.ink) > 1000,
        `Chinese text draws as the command draws it (${(100 * a).toFixed(1)}%, ${(100 * b).toFixed(1)}%, ` +
        `ink ${count(got.ink)} / ${count(want.ink)} px)`);
}

// ?file= opens a file of the site.
served.set('line.dxf', good);
await page.goto(origin + '/index.html?file=/files/line.dxf', { waitUntil: 'load' });
const byUrl = await page.waitForFunction(() => document.getElementById('name').textContent === 'line.dxf' &&
                                               window.plotvane.timings.replay > 0, { timeout: 20000 })
  .then(() => true, () => false);
check(byUrl, 'index.html?file=URL opens the file');

// The user's hands: the wheel zooms about the pointer, a drag pans, F fits
// again. Two circles 100 units apart: the wheel's zoom is the ratio of
// their distances on the canvas.
{
  const circles = path.join(tmp, 'circles.dxf');
  const circle = (x) => `0\nCIRCLE\n8\n0\n10\n${x}\n20\n0\n40\n5\n`;
  fs.writeFileSync(circles, '0\nSECTION\n2\nENTITIES\n' + circle(-50) + circle(50) + '0\nENDSEC\n0\nEOF\n');
  await openServed('circles.dxf', circles);
  const settle = () => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  // The mean x of the ink left and right of the pointer.
  const spread = (a, x0) => {
    let l = 0, nl = 0, r = 0, nr = 0;
    for (let i = 0; i < a.ink.length; ++i)
      if (a.ink[i]) {
        const x = i % a.width;
        if (x < x0) { l += x; ++nl; } else { r += x; ++nr; }
      }
    return nl && nr ? r / nr - l / nl : 0;
  };
  const fitted = await canvasInk(page);
  await page.mouse.move(400, 300);
  await page.mouse.wheel({ deltaY: 400 });
  await settle();
  const wheeled = await canvasInk(page);
  await page.mouse.down();
  await page.mouse.move(450, 330, { steps: 4 });
  await page.mouse.up();
  await settle();
  const dragged = await canvasInk(page);
  await page.keyboard.press('f');
  await settle();
  const refitted = await canvasInk(page);
  const ratio = spread(wheeled, 400) / spread(fitted, 400), want = Math.pow(1.0015, -400);
  const moved = coveredShifted(dragged, wheeled, 50, 30, 1);
  check(Math.abs(ratio / want - 1) < 0.03 && moved > 0.9 && count(refitted.ink) > 0 &&
        covered(refitted, fitted, 0) > 0.999 && covered(fitted, refitted, 0) > 0.999,
        `wheel, drag and F: the wheel zoomed by ${ratio.toFixed(3)} (asked ${want.toFixed(3)}), ` +
        `${(100 * moved).toFixed(1)}% of the ink moved with the drag, fitted again as before`);
}

// Nothing but the site was asked for, and after the load only the test's
// files and the CJK face.
const foreign = requests.filter((u) => !u.startsWith(origin));
check(foreign.length === 0, 'no request leaves the site' + (foreign.length ? ': ' + foreign.join(' ') : ''));
const late = requests.slice(loaded).filter((u) => !u.startsWith(origin + '/files/') &&
                                                  !u.endsWith('/fonts/DroidSansFallbackFull.ttf') &&
                                                  !u.startsWith(origin + '/index.html') &&
                                                  !/\/(plotvane(-page)?\.(js|css|wasm)|fonts\/.*)$/.test(u));
check(late.length === 0, 'after the load the page asks for nothing else' + (late.length ? ': ' + late.join(' ') : ''));
check(errors.length === 0, 'no script errors' + (errors.length ? ': ' + errors.join('; ') : ''));

// The large drawing, timed.
const bench = process.env.PV_BENCH_DRAWING;
if (bench && fs.existsSync(bench)) {
  await page.goto(origin + '/index.html', { waitUntil: 'load' });
  await page.evaluate(() => window.plotvane.ready);
  const opened = await openServed(path.basename(bench), bench);
  if (opened.ok) {
    const zoom = await page.evaluate(async () => {
      const t0 = performance.now();
      await window.plotvane.zoom(1.5, 300, 200);
      return performance.now() - t0;
    });
    report.push({ name: path.basename(bench), open: opened.ms, zoom, pan: NaN, commands: opened.timings.commands,
                  read: opened.timings.read, draw: opened.timings.draw, replay: opened.timings.replay });
  } else {
    console.log('timing drawing ' + bench + ' did not open: ' + opened.message);
  }
}

console.log('timings (ms): drawing, open+draw, zoom redraw, pan redraw, commands');
for (const r of report)
  console.log(`  ${r.name}  ${r.open.toFixed(0)}  ${r.zoom.toFixed(0)}  ${isNaN(r.pan) ? '-' : r.pan.toFixed(0)}  ${r.commands}` +
              (r.read !== undefined ? `  (read ${r.read.toFixed(0)}, draw ${r.draw.toFixed(0)}, replay ${r.replay.toFixed(0)})` : ''));

await browser.close();
server.close();
fs.rmSync(tmp, { recursive: true, force: true });
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
