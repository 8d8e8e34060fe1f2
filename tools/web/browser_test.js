#!/usr/bin/env node
// The browser build in Debian's headless Chromium, driven through the DevTools protocol
// (playwright-core with the system browser): node browser_test.js SITE_DIR [--shots DIR]
//   [--bench SECONDS]
// Serves SITE_DIR on the loopback address and checks, as a phone (2340x1080 landscape,
// touch): the first load stays under 15 MB transferred and shows the briefing (the time it
// takes is printed as a measurement);
// a touch on START starts level 1; fingers on GO and the wheel together move the tractor;
// the pictures are not blank; after a reload without a network (the service worker's copy)
// the saved values are still there; a browser without WebGL 2 gets the message. Prints one
// line per check and "N passed, M failed"; exits 1 on any failure.
'use strict';
const fs = require('fs');
const path = require('path');
const {spawn} = require('child_process');
const {chromium} = require('playwright-core');
const png = require('./png');

const args = process.argv.slice(2);
const site = path.resolve(args[0] || 'build-web/site');
let shots = null;
let benchSeconds = 0;
for (let i = 1; i < args.length; ++i) {
  if (args[i] === '--shots') shots = path.resolve(args[++i]);
  else if (args[i] === '--bench') benchSeconds = Number(args[++i]);
}
const MAX_FIRST_LOAD_BYTES = 15 * 1024 * 1024;
const BRIEFING_GOAL_MS = 5000;  // measured and printed, not asserted: timing belongs to benchmarks

let passed = 0, failed = 0;
function check(ok, what, detail) {
  if (ok) ++passed;
  else ++failed;
  console.log((ok ? 'ok     ' : 'FAILED ') + what + (detail ? ' (' + detail + ')' : ''));
  return ok;
}

function browserPath() {
  if (process.env.FURROW_CHROMIUM) return process.env.FURROW_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      const p = path.join(dir, name);
      if (fs.existsSync(p)) return p;
    }
  }
  return '/usr/bin/chromium';
}

async function startServer() {
  const child = spawn(process.execPath, [path.join(__dirname, 'serve.js'), site, '--port', '0', '--quiet', '--log'],
                      {stdio: ['ignore', 'pipe', 'inherit']});
  const server = {child, sent: 0};
  let pending = '';
  const port = await new Promise((resolve, reject) => {
    child.stdout.on('data', (d) => {
      pending += String(d);
      let nl;
      while ((nl = pending.indexOf('\n')) >= 0) {
        const line = pending.slice(0, nl);
        pending = pending.slice(nl + 1);
        const m = /^sent \d+ (\d+) /.exec(line);
        if (m) server.sent += Number(m[1]);
        else if (/^\d+$/.test(line)) resolve(line);
      }
    });
    child.once('exit', (code) => reject(new Error('the server stopped (' + code + ')')));
  });
  server.url = 'http://127.0.0.1:' + port + '/';
  return server;
}

async function until(page, fn, arg, ms, what) {
  try {
    await page.waitForFunction(fn, arg, {timeout: ms, polling: 100});
    return true;
  } catch (e) {
    console.log('       timed out waiting for ' + what);
    return false;
  }
}

const report = (page) => page.evaluate(() => window.furrowReport());

// One finger list for the DevTools touch events, in CSS pixels from fractions of the viewport.
function point(view, id, fx, fy) {
  return {x: fx * view.width, y: fy * view.height, id, radiusX: 8, radiusY: 8, force: 1};
}

async function shot(page, name) {
  const buf = await page.screenshot();
  if (shots) {
    fs.mkdirSync(shots, {recursive: true});
    fs.writeFileSync(path.join(shots, name + '.png'), buf);
  }
  return png.decode(buf);
}

function notBlank(img, what) {
  const v = png.variety(img);
  check(v.colours >= 40 && v.stddev >= 8, what + ' is a picture, not a blank frame',
        img.width + 'x' + img.height + ', ' + v.colours + ' colours, brightness spread ' + v.stddev.toFixed(1));
}

async function phoneRun(browser, server) {
  const url = server.url;
  const view = {width: 780, height: 360};  // 2340x1080 at three device pixels per CSS pixel
  const context = await browser.newContext({viewport: view, deviceScaleFactor: 3, isMobile: true, hasTouch: true});
  const page = await context.newPage();
  const logs = [];
  page.on('console', (m) => logs.push(m.text()));
  page.on('pageerror', (e) => logs.push('page error: ' + e.message));

  // First load: bytes on the wire (compressed as served) and the time to the briefing.
  const t0 = Date.now();
  await page.goto(url + '?level=1');
  const started = await until(page, () => {
    if (window.furrowState === 'failed') return true;
    if (window.furrowState !== 'running') return false;
    const r = window.furrowReport();
    return r.briefing === true && r.frames > 0;
  }, null, 60000, 'the briefing');
  const briefingMs = Date.now() - t0;
  const state = await page.evaluate(() => window.furrowState + (window.furrowProblem ? ': ' + window.furrowProblem : ''));
  if (!check(started && state === 'running', 'the page loads and the briefing shows', state)) {
    console.log(logs.slice(-20).join('\n'));
    return;
  }
  console.log('measure time from opening the page to the briefing: ' + briefingMs + ' ms (goal ' +
              BRIEFING_GOAL_MS + ' ms: ' + (briefingMs <= BRIEFING_GOAL_MS ? 'within' : 'OVER') + ')');
  // Everything the server sent for the first visit, bodies as sent (gzip), the service
  // worker's own copy included (it waits for the game to run, so give it a moment).
  await page.waitForTimeout(1500);
  const bytes = server.sent;
  check(bytes > 0 && bytes <= MAX_FIRST_LOAD_BYTES, 'the first load transfers at most 15 MB',
        (bytes / 1048576).toFixed(2) + ' MB sent by the server, compressed as served');
  const canvas = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
  check(canvas[0] === 2340 && canvas[1] === 1080, 'the canvas is drawn at the device\'s pixel ratio', canvas.join('x'));
  notBlank(await shot(page, 'briefing'), 'the briefing');

  const cdp = await context.newCDPSession(page);
  const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', {type, touchPoints: points});

  // START: one finger down and up on the briefing's button.
  let r = await report(page);
  const ok = r.controls && r.controls.DescOK;
  if (!check(!!ok, 'the report shows where START is')) return;
  await touch('touchStart', [point(view, 1, ok.x, ok.y)]);
  await page.waitForTimeout(150);
  await touch('touchEnd', []);
  const levelStarted = await until(page, () => window.furrowReport().briefing === false, null, 20000, 'the level to start');
  r = await report(page);
  check(levelStarted && r.level === 1 && r.outcome === 'playing', 'a touch on START starts level 1',
        'level ' + r.level + ', ' + r.outcome);

  // The tutorial's notices first, each with a tap on its OK as a player would.
  for (let i = 0; i < 5; ++i) {
    await page.waitForTimeout(1000);
    r = await report(page);
    const notice = r.controls && r.controls.NoticeOK;
    if (!notice) break;
    await touch('touchStart', [point(view, 1, notice.x, notice.y)]);
    await page.waitForTimeout(150);
    await touch('touchEnd', []);
  }

  // GO and the wheel at once: hold the pedal with one finger while another turns the wheel.
  await until(page, () => !!(window.furrowReport().controls || {}).Accelerator, null, 10000, 'the driving controls');
  r = await report(page);
  const go = r.controls.Accelerator, wheel = r.controls.SteeringWheel;
  if (!check(!!go && !!wheel, 'the report shows where GO and the wheel are')) return;
  const p0 = r.player;
  const wx = wheel.x, wy = wheel.y - wheel.h * 0.35;  // the wheel's rim, top
  await touch('touchStart', [point(view, 1, go.x, go.y), point(view, 2, wx, wy)]);
  const driveMs = 6000;
  const tStart = Date.now();
  let turned = 0;
  while (Date.now() - tStart < driveMs) {
    // Drag round the rim clockwise up to a quarter turn, keeping GO held.
    turned = Math.min(1, turned + 0.1);
    const a = -Math.PI / 2 + turned * Math.PI / 2;
    const fx = wheel.x + Math.cos(a) * wheel.w * 0.35, fy = wheel.y + Math.sin(a) * wheel.h * 0.35;
    await touch('touchMove', [point(view, 1, go.x, go.y), point(view, 2, fx, fy)]);
    await page.waitForTimeout(200);
  }
  const driving = await shot(page, 'driving');
  r = await report(page);
  await touch('touchEnd', []);
  const p1 = r.player;
  const moved = Math.hypot(p1.x - p0.x, p1.z - p0.z);
  check(moved > 1, 'touches on GO and the wheel move the tractor',
        'moved ' + moved.toFixed(2) + ' m from (' + p0.x.toFixed(2) + ', ' + p0.z.toFixed(2) + ') to (' +
        p1.x.toFixed(2) + ', ' + p1.z.toFixed(2) + ')');
  const sideways = Math.abs(p1.x - p0.x);
  check(sideways > 0.05, 'the wheel turns the tractor off its straight line', 'sideways ' + sideways.toFixed(2) + ' m');
  notBlank(driving, 'the driving picture');

  // Saves: what the store holds now must come back after a reload, here without a network,
  // from the service worker's copy of the game and IndexedDB's copy of the saves.
  await until(page, () => window.Module.persistIdle() && (window.Module.persistedCount || 0) > 0, null, 10000, 'the saves to reach IndexedDB');
  const before = (await report(page)).settings;
  const swReady = await page.evaluate(async () => {
    if (!navigator.serviceWorker) return 'no service worker support';
    const reg = await Promise.race([navigator.serviceWorker.ready, new Promise((r) => setTimeout(r, 15000))]);
    if (!reg) return 'not ready';
    const keys = await caches.keys();
    for (const k of keys) {
      const c = await caches.open(k);
      if (await c.match('furrow.data')) return 'ready';
    }
    return 'no cached copy';
  });
  check(swReady === 'ready', 'the service worker keeps a copy of the game', swReady);
  await context.setOffline(true);
  logs.length = 0;
  await page.reload();  // still ?level=1
  const back = await until(page, () => window.furrowState === 'running' && window.furrowReport().frames > 0, null, 60000, 'the game after the reload');
  check(back, 'the game starts again without a network after the first visit',
        back ? '' : logs.slice(-5).join(' | '));
  if (back) {
    // The store read back as many values as it held; none is gone and none changed, but for
    // the tutorial's stage, which the level writes anew at every start.
    const loaded = logs.map((l) => /Settings: loaded (\d+) values/.exec(l)).filter(Boolean).map((m) => Number(m[1]));
    check(loaded.length === 1 && loaded[0] === Object.keys(before).length, 'the reload reads every saved value back',
          'loaded ' + loaded.join(',') + ' of ' + Object.keys(before).length);
    const rewrittenAtStart = new Set(['TutorialSystem']);
    const after = (await report(page)).settings;
    const lost = Object.keys(before).filter((k) => !(k in after) ||
        (!rewrittenAtStart.has(k) && JSON.stringify(before[k]) !== JSON.stringify(after[k])));
    check(Object.keys(before).length > 0 && lost.length === 0, 'after a reload the saved values are still there',
          Object.keys(before).length + ' values' + (lost.length ? '; changed or lost: ' + lost.map((k) => k + ' ' + JSON.stringify(before[k]) + ' -> ' +
                                                            JSON.stringify(after[k])).join(', ') : ''));
  }
  await context.close();
}

async function withoutWebGL2(browser, url) {
  const context = await browser.newContext({viewport: {width: 780, height: 360}});
  const page = await context.newPage();
  await page.addInitScript(() => {
    const get = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
      return kind === 'webgl2' ? null : get.call(this, kind, ...rest);
    };
  });
  await page.goto(url);
  await until(page, () => window.furrowState === 'failed', null, 10000, 'the message');
  const text = await page.evaluate(() => document.getElementById('problem').innerText || '');
  check(/WebGL 2/.test(text), 'without WebGL 2 the page says so', text.split('\n').pop().slice(0, 70) + '...');
  await context.close();
}

async function bench(browser, url, seconds) {
  const context = await browser.newContext({viewport: {width: 1280, height: 720}, deviceScaleFactor: 1});
  const page = await context.newPage();
  await page.goto(url + 'bench.html?seconds=' + seconds);
  const done = await until(page, () => !!window.furrowBench, null, (seconds + 60) * 1000, 'the benchmark');
  if (done) {
    const b = await page.evaluate(() => window.furrowBench);
    console.log('bench: gameplay scene, level 1 driving, ' + b.width + 'x' + b.height + ': ' + b.fps.toFixed(1) +
                ' fps over ' + b.seconds.toFixed(1) + ' s (' + b.frames + ' frames)');
  }
  check(done, 'the benchmark page reports frames per second');
  await context.close();
}

(async () => {
  if (!fs.existsSync(path.join(site, 'furrow.wasm'))) throw new Error(site + ' holds no browser build');
  const server = await startServer();
  const flags = ['--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-quic',
                 '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync',
                 '--autoplay-policy=no-user-gesture-required'];
  if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
  const browser = await chromium.launch({executablePath: browserPath(), headless: true, args: flags});
  try {
    if (benchSeconds > 0) {
      await bench(browser, server.url, benchSeconds);
    } else {
      await phoneRun(browser, server);
      await withoutWebGL2(browser, server.url);
    }
  } finally {
    await browser.close();
    server.child.kill();
  }
  console.log(passed + ' passed, ' + failed + ' failed');
  process.exit(failed ? 1 : 0);
})().catch((e) => {
  console.error('browser test: ' + (e && e.stack || e));
  console.log(passed + ' passed, ' + (failed + 1) + ' failed');
  process.exit(1);
});
