// A static file server on the loopback address for the browser build's folder.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.css': 'text/css; charset=utf-8',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon',
  '.ttf': 'font/ttf',
  '.txt': 'text/plain; charset=utf-8',
};

export function mimeType(file) {
  return types[path.extname(file).toLowerCase()] ?? 'application/octet-stream';
}

// Serves ROOT on 127.0.0.1 at an ephemeral port. Resolves to { origin, requests, close() };
// `requests` lists every path asked for, in order, with its status.
export function serve(root) {
  const base = fs.realpathSync(root);
  const requests = [];
  const sockets = new Set();
  const server = http.createServer((req, res) => {
    const done = (status, headers = {}, body) => {
      requests.push({ method: req.method, path: req.url, status });
      res.writeHead(status, headers);
      res.end(req.method === 'HEAD' ? undefined : body);
    };
    if (req.method !== 'GET' && req.method !== 'HEAD') return done(405, { Allow: 'GET, HEAD' });
    let rel;
    try {
      rel = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    } catch {
      return done(400);
    }
    if (rel.endsWith('/')) rel += 'index.html';
    const file = path.join(base, path.normalize(rel));
    // Only files inside the folder, symbolic links included.
    let real;
    try {
      real = fs.realpathSync(file);
    } catch {
      return done(404, { 'Content-Type': 'text/plain' }, 'not found\n');
    }
    if (real !== base && !real.startsWith(base + path.sep)) return done(403);
    let stat;
    try {
      stat = fs.statSync(real);
    } catch {
      return done(404);
    }
    if (!stat.isFile()) return done(404);
    // no-cache: the browser revalidates every file, so a new build is seen on the next visit
    // and only the service worker keeps copies.
    done(200, {
      'Content-Type': mimeType(real),
      'Content-Length': stat.size,
      'Cache-Control': 'no-cache',
    }, fs.readFileSync(real));
  });
  server.on('connection', (s) => {
    sockets.add(s);
    s.on('close', () => sockets.delete(s));
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      resolve({
        origin: `http://127.0.0.1:${port}`,
        port,
        requests,
        close: () => new Promise((r) => {
          for (const s of sockets) s.destroy();
          server.close(() => r());
        }),
      });
    });
  });
}
