// Serves a folder (build/web by default) on 127.0.0.1 and prints the address.
//   node tools/serve-web.mjs [folder] [port]     (port 0: any free one)
// Used by `./play --web` and the browser tests. Only files inside the folder are served. Every answer says
// "Cache-Control: no-cache" (the browser asks again each time, and gets 304 Not Modified while the file is
// the same), so that what a player runs is decided by the page's service worker, never by a stale copy.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png', '.jpg': 'image/jpeg', '.json': 'application/json',
  '.webmanifest': 'application/manifest+json', '.ogg': 'audio/ogg', '.ttf': 'font/ttf', '.txt': 'text/plain; charset=utf-8',
};

export function serve(folder, port = 0, host = '127.0.0.1') {
  const root = path.resolve(folder);
  const gzipped = new Map();  // file -> {mtimeMs, body}
  const server = http.createServer((req, res) => {
    let rel;
    try {
      rel = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    } catch {
      res.writeHead(400).end();
      return;
    }
    if (rel.endsWith('/')) rel += 'index.html';
    const file = path.resolve(root, '.' + rel);
    if (file !== root && !file.startsWith(root + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    fs.readFile(file, (err, body) => {
      const stat = err ? null : fs.statSync(file, {throwIfNoEntry: false});
      if (err) {
        res.writeHead(404, {'Content-Type': 'text/plain'}).end('not found');
        return;
      }
      const etag = stat ? `"${stat.size.toString(36)}-${Math.round(stat.mtimeMs).toString(36)}"` : undefined;
      const headers = {'Content-Type': types[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache'};
      if (etag) headers.ETag = etag;
      if (etag && req.headers['if-none-match'] === etag) {
        res.writeHead(304, headers).end();
        return;
      }
      // Compressed like a real web host would, so load times and sizes are those a player sees.
      if (/\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
        headers['Content-Encoding'] = 'gzip';
        const kept = gzipped.get(file);
        if (kept && stat && kept.mtimeMs === stat.mtimeMs) {
          body = kept.body;
        } else {
          body = zlib.gzipSync(body, {level: 6});
          if (stat) gzipped.set(file, {mtimeMs: stat.mtimeMs, body});
        }
      }
      res.writeHead(200, headers).end(body);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolve(server));
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const folder = process.argv[2] || 'build/web';
  const port = Number(process.argv[3] || 8080);
  const server = await serve(folder, port);
  const {port: actual} = server.address();
  console.log(`Hexheal is served at http://127.0.0.1:${actual}/  (Ctrl+C stops)`);
}
