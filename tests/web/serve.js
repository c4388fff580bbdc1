// The development server's conditional requests (tools/web/serve.js): an
// unchanged file asked for with its validators gets a 304 and no body, a
// changed one is sent again in full, whether it goes out gzipped or not.
// Plain node, no browser: run by tests/web/run.
'use strict';
const assert = require('assert');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const {serve} = require('../../tools/web/serve.js');

function get(url, headers) {
  return new Promise((resolve, reject) => {
    http.get(url, {headers}, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks)}));
    }).on('error', reject);
  });
}

async function main() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'serve-test-'));
  fs.writeFileSync(path.join(dir, 'game.js'), 'console.log("one");\n'.repeat(50));
  fs.writeFileSync(path.join(dir, 'picture.png'), Buffer.alloc(300, 7));
  const {server, url} = await serve(dir, 0);
  const failures = [];
  try {
    for (const file of ['game.js', 'picture.png']) {
      for (const encoding of ['gzip', 'identity']) {
        const first = await get(url + file, {'Accept-Encoding': encoding});
        assert.strictEqual(first.status, 200, file);
        const etag = first.headers.etag;
        const modified = first.headers['last-modified'];
        assert.ok(etag && modified, file + ': no validators');
        const later = new Date(Date.parse(modified) + 60000).toUTCString();
        const earlier = new Date(Date.parse(modified) - 60000).toUTCString();
        // [what the client sends, the status it must get]
        const cases = [
          [{'If-None-Match': etag}, 304],
          [{'If-None-Match': etag.replace(/^W\//, '')}, 304],
          [{'If-None-Match': '"other", ' + etag}, 304],
          [{'If-None-Match': '*'}, 304],
          [{'If-None-Match': 'W/"other"'}, 200],
          [{'If-Modified-Since': modified}, 304],
          [{'If-Modified-Since': later}, 304],
          [{'If-Modified-Since': earlier}, 200],
          [{'If-Modified-Since': 'not a date'}, 200],
          // If-None-Match decides when both are sent.
          [{'If-None-Match': 'W/"other"', 'If-Modified-Since': later}, 200],
        ];
        for (const [headers, want] of cases) {
          const got = await get(url + file, Object.assign({'Accept-Encoding': encoding}, headers));
          const name = `${file} (${encoding}) with ${JSON.stringify(headers)}`;
          if (got.status !== want) failures.push(`${name}: ${got.status}, want ${want}`);
          else if (want === 304 && got.body.length !== 0) failures.push(`${name}: a 304 with a body`);
          else if (want === 200 && !got.body.equals(first.body)) failures.push(`${name}: another body`);
        }
      }
    }
    // A file that changed is sent again to a client holding the old validators.
    const before = await get(url + 'game.js', {});
    fs.writeFileSync(path.join(dir, 'game.js'), 'console.log("two, longer");\n');
    const future = new Date(Date.now() + 120000);
    fs.utimesSync(path.join(dir, 'game.js'), future, future);
    const after = await get(url + 'game.js', {'If-None-Match': before.headers.etag});
    if (after.status !== 200 || after.body.toString() !== 'console.log("two, longer");\n') {
      failures.push(`a changed file with its old ETag: ${after.status}`);
    }
    const since = await get(url + 'game.js', {'If-Modified-Since': before.headers['last-modified']});
    if (since.status !== 200) failures.push(`a changed file with its old date: ${since.status}`);
  } finally {
    server.close();
    fs.rmSync(dir, {recursive: true, force: true});
  }
  if (failures.length) {
    for (const f of failures) console.error('serve: ' + f);
    process.exit(1);
  }
  console.log('serve: conditional requests answered as they should be');
}

main().catch((e) => {
  console.error('serve: ' + (e.stack || e));
  process.exit(1);
});
