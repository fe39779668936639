// Lays out the page for serving: every build file under a name holding a hash of its content
// (so it may be cached for good), the page and its service worker told those names and sizes,
// and a brotli and a gzip copy beside every file that compresses.
//   node pack.mjs BUILD_DIR SOURCE_DIR ICON_DIR OUT_DIR
// BUILD_DIR holds morrowgate.{js,wasm,data}; SOURCE_DIR is platform/web (page, worker);
// ICON_DIR content/icons (icon-SIZE.png, the app's icons, cut from the title screen).
import { createHash } from 'node:crypto';
import { mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';

const [buildDir, sourceDir, iconDir, outDir] = process.argv.slice(2);
rmSync(outDir, { recursive: true, force: true });
mkdirSync(outDir, { recursive: true });

const hashOf = (bytes) => createHash('sha256').update(bytes).digest('hex').slice(0, 12);
function hashed(bytes, stem, ext) {
  const name = `${stem}.${hashOf(bytes)}.${ext}`;
  writeFileSync(join(outDir, name), bytes);
  return name;
}

const game = ['js', 'wasm', 'data'].map((kind) => {
  const bytes = readFileSync(join(buildDir, `morrowgate.${kind}`));
  const type = { js: 'text/javascript', wasm: 'application/wasm', data: 'application/octet-stream' }[kind];
  return { name: hashed(bytes, 'morrowgate', kind), bytes: bytes.length, kind, type };
});

const icons = readdirSync(iconDir).filter((f) => /^icon-\d+\.png$/.test(f)).map((f) => {
  const size = Number(f.match(/\d+/)[0]);
  return { src: hashed(readFileSync(join(iconDir, f)), `icon-${size}`, 'png'), size };
}).sort((a, b) => a.size - b.size);
const manifest = {
  name: 'Morrowgate',
  short_name: 'Morrowgate',
  description: 'Wake in an old house of five rooms and find your way out.',
  start_url: 'morrowgate.html',
  scope: './',
  display: 'fullscreen',
  orientation: 'landscape',
  background_color: '#0c0906',
  theme_color: '#0c0906',
  icons: icons.map((i) => ({ src: i.src, sizes: `${i.size}x${i.size}`, type: 'image/png', purpose: 'any' })),
};
const manifestName = hashed(Buffer.from(JSON.stringify(manifest, null, 2) + '\n'), 'manifest', 'webmanifest');
const smallIcon = icons.length ? icons[0].src : '';

// The worker's cache holds everything the page needs; a new build is a new worker (its list
// and version change) that drops the old cache.
const kept = ['morrowgate.html', manifestName, ...icons.map((i) => i.src), ...game.map((g) => g.name)];
const version = hashOf(Buffer.from(kept.join('\n') + readFileSync(join(sourceDir, 'morrowgate.html'))));
const page = readFileSync(join(sourceDir, 'morrowgate.html'), 'utf8')
  .replace('@FILES@', JSON.stringify(game))
  .replace('@VERSION@', version)
  .replace('@MANIFEST@', manifestName)
  .replaceAll('@ICON@', smallIcon);
writeFileSync(join(outDir, 'morrowgate.html'), page);

const worker = readFileSync(join(sourceDir, 'sw.js'), 'utf8')
  .replace('@VERSION@', version)
  .replace('@FILES@', JSON.stringify(kept));
writeFileSync(join(outDir, 'sw.js'), worker);

let plain = 0, brotli = 0, gzip = 0;
for (const name of readdirSync(outDir)) {
  if (name.endsWith('.png')) continue;  // already compressed
  const bytes = readFileSync(join(outDir, name));
  const br = brotliCompressSync(bytes, {
    params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length },
  });
  const gz = gzipSync(bytes, { level: 9 });
  writeFileSync(join(outDir, name + '.br'), br);
  writeFileSync(join(outDir, name + '.gz'), gz);
  plain += bytes.length;
  brotli += br.length;
  gzip += gz.length;
}
console.log(`-- page packed in ${outDir}: ${plain} bytes, ${brotli} with brotli, ${gzip} with gzip`);
