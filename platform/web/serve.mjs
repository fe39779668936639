// Serves the packed page (platform/web/pack.mjs) on 127.0.0.1 (never another address): a file
// whose name holds its content's hash is cached by the browser for good, anything else (the
// page, its worker) is asked for again each time and answered "not modified" when unchanged;
// each goes out as its brotli or gzip copy when the browser takes that.
//   node serve.mjs DIR [PORT]     prints the page's address once it listens.
import { createHash } from 'node:crypto';
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize, resolve as absolute, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};
const hashedName = /\.[0-9a-f]{12}\.[a-z]+$/;

// The encodings the request accepts, best first, of those we keep copies in.
function encodings(header = '') {
  const taken = header.split(',').map((p) => p.trim().split(';'))
    .filter(([, q]) => !q || Number(q.trim().replace(/^q=/, '')) > 0).map(([name]) => name.trim());
  return [['br', '.br'], ['gzip', '.gz']].filter(([name]) => taken.includes(name));
}

// Starts serving `dir`; resolves to the server once it listens (port 0 picks a free one).
// `server.sent` counts the body bytes it has sent, as they went on the wire.
export function serve(dir, port = 0) {
  const root = absolute(dir);
  const server = createServer(async (req, res) => {
    let file;
    try {
      let path = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
      if (path.endsWith('/')) path += 'morrowgate.html';
      file = normalize(join(root, path));
    } catch {
      res.writeHead(400).end();
      return;
    }
    if (!file.startsWith(root + sep) || file.endsWith('.br') || file.endsWith('.gz')) {
      res.writeHead(403).end();
      return;
    }
    let body, encoding;
    for (const [name, suffix] of encodings(req.headers['accept-encoding'])) {
      try {
        body = await readFile(file + suffix);
        encoding = name;
        break;
      } catch { /* not kept in this encoding */ }
    }
    try {
      body = body || await readFile(file);
    } catch {
      res.writeHead(404).end();
      return;
    }
    const headers = {
      'Content-Type': types[extname(file)] || 'application/octet-stream',
      'Vary': 'Accept-Encoding',
      'Cache-Control': hashedName.test(file) ? 'public, max-age=31536000, immutable' : 'no-cache',
    };
    if (encoding) headers['Content-Encoding'] = encoding;
    const tag = `"${createHash('sha256').update(body).digest('hex').slice(0, 16)}"`;
    headers.ETag = tag;
    if (req.headers['if-none-match'] === tag) {
      res.writeHead(304, headers).end();
      return;
    }
    headers['Content-Length'] = body.length;
    res.writeHead(200, headers);
    server.sent += req.method === 'HEAD' ? 0 : body.length;
    res.end(req.method === 'HEAD' ? undefined : body);
  });
  server.sent = 0;
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

if (process.argv[1] && absolute(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const server = await serve(process.argv[2] || '.', Number(process.argv[3] || 8080));
  console.log(`Morrowgate: http://127.0.0.1:${server.address().port}/morrowgate.html`);
}
