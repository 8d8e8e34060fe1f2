// The service worker: keeps every file of the game so it starts without a network after the
// first visit. The version is stamped in when the site is put together; a new version fetches
// everything once and drops the old copy. (The files just downloaded by the page come from the
// browser's HTTP cache after a revalidation, not a second download.)
const VERSION = '__FURROW_VERSION__';
const CACHE = 'furrow-' + VERSION;
const FILES = ['./', 'index.html', 'page.js', 'manifest.webmanifest', 'icon-192.png', 'icon-512.png',
               'furrow.js', 'furrow.wasm', 'furrow.data', 'build.json'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('furrow-') && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

// Cache first for the game's own files; everything else (and a miss) goes to the network.
self.addEventListener('fetch', (event) => {
  const req = event.request;
  if (req.method !== 'GET' || new URL(req.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE).then((c) =>
    c.match(req, {ignoreSearch: true}).then((hit) => hit || fetch(req).catch(() =>
      req.mode === 'navigate' ? c.match('index.html') : Response.error()))));
});
