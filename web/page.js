// The page around the game: checks for WebGL 2, downloads the game with a progress bar, starts
// it on the full-window canvas, and on the first touch goes full screen, asks for landscape and
// lets the sound start. Registers the service worker that keeps the game for offline play.
// window.furrowReport() returns the game's live report (tests read it); bench.html sets
// window.FURROW_BENCH to measure frames per second while driving. ?level=N opens level N's
// briefing straight away, as the desktop's --level does.
(function () {
  'use strict';
  const $ = (id) => document.getElementById(id);
  window.furrowState = 'loading';

  function setStatus(text) { $('status').textContent = text; }
  function fail(text) {
    window.furrowState = 'failed';
    window.furrowProblem = text;
    $('loading').classList.add('hidden');
    $('problem-text').textContent = text;
    $('problem').style.display = 'flex';
  }

  function hasWebGL2() {
    try {
      return !!document.createElement('canvas').getContext('webgl2');
    } catch (e) {
      return false;
    }
  }
  if (!hasWebGL2()) {
    fail('This browser does not offer WebGL 2, which the game draws with. Open the game in a current ' +
         'Chrome, Firefox, Edge or Safari, and check that hardware acceleration is turned on.');
    return;
  }

  // The service worker keeps the game's files; it needs a secure page (https or this machine).
  // It is registered once the game runs, so its copy revalidates what the page has just
  // downloaded instead of downloading it a second time.
  function keepOfflineCopy() {
    if ('serviceWorker' in navigator && window.isSecureContext) {
      window.furrowServiceWorker = navigator.serviceWorker.register('sw.js').catch((e) => {
        console.warn('furrow: no offline copy: ' + e);
      });
    }
  }

  // First touch: full screen, landscape, and sound (browsers start audio only after a gesture).
  function onFirstTouch(event) {
    if (event.pointerType === 'touch' && !document.fullscreenElement) {
      const el = document.documentElement;
      const request = el.requestFullscreen || el.webkitRequestFullscreen;
      if (request) {
        Promise.resolve(request.call(el, {navigationUI: 'hide'})).then(() => {
          if (screen.orientation && screen.orientation.lock) return screen.orientation.lock('landscape');
        }).catch(() => {});
      }
    }
    const sdl = window.Module && window.Module.SDL2;
    if (sdl && sdl.audioContext && sdl.audioContext.state === 'suspended') sdl.audioContext.resume();
  }
  window.addEventListener('pointerdown', onFirstTouch, true);
  $('canvas').addEventListener('contextmenu', (e) => e.preventDefault());

  // Downloads with progress over the wasm and the data together.
  const received = {};
  let total = 1;
  function showProgress() {
    let sum = 0;
    for (const k in received) sum += received[k];
    $('fill').style.width = Math.min(100, (100 * sum) / total).toFixed(1) + '%';
  }
  async function download(name) {
    const res = await fetch(name);
    if (!res.ok) throw new Error(name + ': HTTP ' + res.status);
    if (!res.body || !res.body.getReader) {
      const buf = await res.arrayBuffer();
      received[name] = buf.byteLength;
      showProgress();
      return buf;
    }
    const reader = res.body.getReader();
    const parts = [];
    let got = 0;
    for (;;) {
      const {done, value} = await reader.read();
      if (done) break;
      parts.push(value);
      got += value.length;
      received[name] = got;
      showProgress();
    }
    const out = new Uint8Array(got);
    let at = 0;
    for (const p of parts) {
      out.set(p, at);
      at += p.length;
    }
    return out.buffer;
  }

  function benchArguments() {
    // Start the level with the back key, then hold the accelerator for the rest of the run.
    return {script: '30-31 key Escape\n60-1000000 key Up\n', args: ['--input-script', '/bench-input.txt', '--level', '1']};
  }

  function measureBench() {
    const seconds = Number(new URLSearchParams(location.search).get('seconds') || 10);
    const startAt = performance.now() + 3000;  // past the start and the first shader builds
    let first = null;
    function sample() {
      const now = performance.now();
      const r = window.furrowReport();
      if (now >= startAt && !first) first = {t: now, frames: r.frames};
      if (first && now - first.t >= seconds * 1000) {
        const fps = ((r.frames - first.frames) * 1000) / (now - first.t);
        window.furrowBench = {fps: fps, seconds: (now - first.t) / 1000, frames: r.frames - first.frames,
                              width: $('canvas').width, height: $('canvas').height};
        setStatus('');
        const box = document.createElement('div');
        box.id = 'bench-result';
        box.style.cssText = 'position:fixed;right:8px;top:8px;padding:6px 10px;background:rgba(0,0,0,.6);' +
                            'border-radius:6px;font:14px monospace';
        box.textContent = fps.toFixed(1) + ' fps at ' + $('canvas').width + 'x' + $('canvas').height;
        document.body.appendChild(box);
        return;
      }
      setTimeout(sample, 250);
    }
    sample();
  }

  async function start() {
    const info = await (await fetch('build.json', {cache: 'no-cache'})).json();
    total = info.files['furrow.wasm'] + info.files['furrow.data'];
    const [wasm, data] = await Promise.all([download('furrow.wasm'), download('furrow.data')]);
    setStatus('Starting\u2026');
    const bench = window.FURROW_BENCH ? benchArguments() : null;
    const level = Number(new URLSearchParams(location.search).get('level'));
    const args = bench ? bench.args : [];
    if (Number.isInteger(level) && level >= 1 && level <= 20) args.push('--level', String(level));
    const Module = {
      canvas: $('canvas'),
      arguments: args,
      wasmBinary: wasm,
      getPreloadedPackage: () => data,
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
      setStatus: () => {},
      preRun: [],
      postRun: [() => {
        window.furrowState = 'running';
        document.body.classList.add('running');
        $('loading').classList.add('hidden');
        $('canvas').focus();
        keepOfflineCopy();
        if (bench) measureBench();
      }],
      onAbort: (what) => fail('The game stopped unexpectedly (' + what + '). Reload the page to try again.'),
      onGameExit: (status) => { window.furrowState = 'exited'; },
    };
    if (bench) Module.preRun.push(() => Module.FS.writeFile('/bench-input.txt', bench.script));
    window.Module = Module;
    window.furrowReport = () => JSON.parse(Module.UTF8ToString(Module._furrow_report()));
    const script = document.createElement('script');
    script.src = 'furrow.js';
    script.onerror = () => fail('The game\u2019s script could not be loaded. Check the connection and reload.');
    document.body.appendChild(script);
  }

  start().catch((e) => fail('The game could not be downloaded (' + e.message + '). Check the connection and reload.'));
})();
