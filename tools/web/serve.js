#!/usr/bin/env node
// Serves the browser build: node serve.js DIR [--host H] [--port P] [--quiet] [--log]
// Static files with their types, compressed with gzip for clients that accept it (each file
// compressed once, again when it changes), never cached without asking: an unchanged file
// answers 304 to its ETag, so the service worker's copy costs no second download. --quiet
// prints only the port; --log prints "sent STATUS BYTES PATH" for every answer (tests count
// what went over the wire). Prints the address; on SIGTERM or SIGINT it closes.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const zlib = require('zlib');

const args = process.argv.slice(2);
const root = path.resolve(args[0] || '.');
let host = '127.0.0.1';
let port = 8080;
let quiet = false;
let logAnswers = false;
for (let i = 1; i < args.length; ++i) {
  if (args[i] === '--host') host = args[++i];
  else if (args[i] === '--port') port = Number(args[++i]);
  else if (args[i] === '--quiet') quiet = true;
  else if (args[i] === '--log') logAnswers = true;
  else {
    console.error('serve.js: unknown option ' + args[i]);
    process.exit(2);
  }
}

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.json': 'application/json', '.webmanifest': 'application/manifest+json',
  '.png': 'image/png', '.txt': 'text/plain; charset=utf-8',
};
const COMPRESS = new Set(['.html', '.js', '.wasm', '.data', '.json', '.webmanifest', '.txt']);
const gzipped = new Map();  // path -> {mtimeMs, size, body}

function compressed(file, stat) {
  const hit = gzipped.get(file);
  if (hit && hit.mtimeMs === stat.mtimeMs && hit.size === stat.size) return hit.body;
  const body = zlib.gzipSync(fs.readFileSync(file), {level: 9});
  gzipped.set(file, {mtimeMs: stat.mtimeMs, size: stat.size, body});
  return body;
}

const server = http.createServer((req, res) => {
  if (logAnswers) {
    res.on('finish', () => {
      console.log('sent ' + res.statusCode + ' ' + (res.bodyBytes || 0) + ' ' + req.url);
    });
  }
  let urlPath;
  try {
    urlPath = decodeURIComponent(new URL(req.url, 'http://x').pathname);
  } catch (e) {
    res.writeHead(400).end('bad request');
    return;
  }
  if (urlPath.endsWith('/')) urlPath += 'index.html';
  // Only files inside the served folder: no "..", no absolute escapes.
  const file = path.resolve(root, '.' + path.posix.normalize('/' + urlPath));
  if (file !== root && !file.startsWith(root + path.sep)) {
    res.writeHead(403).end('forbidden');
    return;
  }
  fs.stat(file, (err, stat) => {
    if (err || !stat.isFile()) {
      res.writeHead(404, {'Content-Type': 'text/plain'}).end('not found');
      return;
    }
    const ext = path.extname(file);
    const etag = '"' + stat.size.toString(16) + '-' + Math.floor(stat.mtimeMs).toString(16) + '"';
    if (req.headers['if-none-match'] === etag) {
      res.writeHead(304, {'ETag': etag, 'Cache-Control': 'no-cache'}).end();
      return;
    }
    const headers = {'ETag': etag, 'Content-Type': TYPES[ext] || 'application/octet-stream', 'Cache-Control': 'no-cache',
                     'X-Content-Type-Options': 'nosniff'};
    if (path.basename(file) === 'sw.js') headers['Service-Worker-Allowed'] = '/';
    let body;
    if (COMPRESS.has(ext) && /\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
      body = compressed(file, stat);
      headers['Content-Encoding'] = 'gzip';
      headers['Vary'] = 'Accept-Encoding';
    } else {
      body = fs.readFileSync(file);
    }
    headers['Content-Length'] = body.length;
    res.bodyBytes = req.method === 'HEAD' ? 0 : body.length;
    res.writeHead(200, headers);
    res.end(req.method === 'HEAD' ? undefined : body);
  });
});

server.on('error', (e) => {
  console.error('serve.js: cannot serve on ' + host + ':' + port + ': ' + e.message);
  process.exit(1);
});
server.listen(port, host, () => {
  const addr = server.address();
  const shown = addr.address.includes(':') ? '[' + addr.address + ']' : addr.address;
  if (!quiet) console.log('Furrow for the browser: http://' + shown + ':' + addr.port + '/');
  else console.log(String(addr.port));
});
for (const sig of ['SIGINT', 'SIGTERM']) process.on(sig, () => server.close(() => process.exit(0)));
