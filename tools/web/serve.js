// A static file server for the browser build, on 127.0.0.1 only. Files are
// sent gzipped to a browser that accepts it (compressed once, kept while the
// file is unchanged), as a web server in front of the game would. Every file
// carries a validator (a weak ETag from its size and modification time, and
// Last-Modified), and a conditional request for an unchanged file gets a 304
// with no body, so a revisit or a service worker's check downloads nothing.
// Used by scripts/web-serve, tools/web/session.js (tools/web-run and the
// browser tests), tools/web/screenshots.js and bench/web/first-frame.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const zlib = require('zlib');

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.md': 'text/markdown; charset=utf-8',
};
const COMPRESS = new Set(['.html', '.js', '.css', '.wasm', '.data', '.json', '.webmanifest', '.md']);

// The validator of a file: weak, because the same file goes out gzipped or
// not (RFC 9110: a weak tag may stand for either encoding).
function etagOf(st) {
  return 'W/"' + st.size.toString(16) + '-' + Math.floor(st.mtimeMs).toString(16) + '"';
}

// Whether a request's validators say the client already has this version of
// the file. If-None-Match wins over If-Modified-Since (RFC 9110 13.2.2);
// tags compare weakly, and Last-Modified has whole seconds.
function notModified(req, st, etag) {
  const tags = req.headers['if-none-match'];
  if (tags !== undefined) {
    if (tags.trim() === '*') return true;
    const bare = (t) => t.trim().replace(/^W\//, '');
    return tags.split(',').some((t) => bare(t) === bare(etag));
  }
  const since = req.headers['if-modified-since'];
  if (since === undefined) return false;
  const when = Date.parse(since);
  return !Number.isNaN(when) && Math.floor(st.mtimeMs / 1000) * 1000 <= when;
}

// Starts serving `root` on 127.0.0.1:`port` (0: any free port). Resolves to
// {server, url, stats}; stats.bytes counts the bytes sent on the wire, and
// stats.requests has {path, bytes, at, status} for every file answered.
function serve(root, port, options = {}) {
  root = path.resolve(root);
  const gzipped = new Map();
  const stats = {bytes: 0, requests: []};
  const server = http.createServer((req, res) => {
    let rel;
    try {
      rel = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    } catch (e) {
      res.writeHead(400).end();
      return;
    }
    if (rel.endsWith('/')) rel += 'index.html';
    const file = path.join(root, rel);
    if (!file.startsWith(root + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    fs.stat(file, (err, st) => {
      if (err || !st.isFile()) {
        res.writeHead(404, {'Content-Type': 'text/plain'}).end('not found\n');
        return;
      }
      const ext = path.extname(file);
      const etag = etagOf(st);
      const headers = {
        'Content-Type': TYPES[ext] || 'application/octet-stream',
        'Cache-Control': 'no-cache',
        'Last-Modified': st.mtime.toUTCString(),
        'ETag': etag,
      };
      if (options.headers) Object.assign(headers, options.headers(rel));
      if ((req.method === 'GET' || req.method === 'HEAD') && notModified(req, st, etag)) {
        delete headers['Content-Type'];
        if (COMPRESS.has(ext)) headers['Vary'] = 'Accept-Encoding';
        res.writeHead(304, headers).end();
        stats.requests.push({path: rel, bytes: 0, at: Date.now(), status: 304});
        return;
      }
      let body;
      const wantsGzip = /\bgzip\b/.test(req.headers['accept-encoding'] || '');
      if (COMPRESS.has(ext) && wantsGzip) {
        const key = file + ':' + st.mtimeMs + ':' + st.size;
        if (!gzipped.has(key)) gzipped.set(key, zlib.gzipSync(fs.readFileSync(file), {level: 6}));
        body = gzipped.get(key);
        headers['Content-Encoding'] = 'gzip';
        headers['Vary'] = 'Accept-Encoding';
      } else {
        body = fs.readFileSync(file);
      }
      headers['Content-Length'] = body.length;
      res.writeHead(200, headers);
      if (req.method === 'HEAD') {
        res.end();
        return;
      }
      res.end(body);
      stats.bytes += body.length;
      stats.requests.push({path: rel, bytes: body.length, at: Date.now(), status: 200});
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      const url = 'http://127.0.0.1:' + server.address().port + '/';
      resolve({server, url, stats});
    });
  });
}

module.exports = {serve};

if (require.main === module) {
  const args = process.argv.slice(2);
  let port = 8080;
  let root = path.join(__dirname, '..', '..', 'build-web', 'site');
  for (let i = 0; i < args.length; ++i) {
    if (args[i] === '--port') port = Number(args[++i]);
    else if (args[i] === '--dir') root = args[++i];
    else {
      console.error("web-serve: unknown option '" + args[i] + "' (--port N, --dir DIR)");
      process.exit(2);
    }
  }
  if (!Number.isInteger(port) || port < 0 || port > 65535) {
    console.error('web-serve: --port needs a number from 0 to 65535');
    process.exit(2);
  }
  if (!fs.existsSync(path.join(root, 'index.html'))) {
    console.error('web-serve: no ' + path.join(root, 'index.html') + ' (run scripts/web-build first)');
    process.exit(1);
  }
  serve(root, port).then(
    ({url}) => console.log('web-serve: serving ' + path.relative(process.cwd(), root) + ' at ' + url + ' (Ctrl-C stops)'),
    (e) => {
      console.error('web-serve: cannot listen on 127.0.0.1:' + port + ': ' + e.message);
      process.exit(1);
    });
}
