// Lays out the page for serving: every build file under a name holding a hash of its content
// (so it may be cached for good), the page and its service worker told those names and sizes,
// and a brotli and a gzip copy beside every file that compresses.
//   node pack.mjs BUILD_DIR SOURCE_DIR ICON_DIR OUT_DIR CONTENT_DIR FONT_DIR
// BUILD_DIR holds morrowgate.{js,wasm}; SOURCE_DIR is platform/web (page, worker); ICON_DIR
// content/icons (icon-SIZE.png, the app's icons, cut from the title screen); CONTENT_DIR the
// game's content (library, plan, art); FONT_DIR the page's fonts (DejaVuSans*.ttf).
//
// The content goes in three packages: `start`, what the page's first frame reads (the library
// files that hold the start-up screen's classes, named in `first-screen.list`, the pictures of
// that screen and the fonts its first frame draws with), `game`, what the game reads before it
// plays (the rest of the library, the plan, the other fonts), and `rest`, every other picture,
// fetched while the splash plays. A package is a little-endian 32-bit length, that many bytes
// of JSON listing [path, offset, size] of each file, then the files' bytes.
import { createHash } from 'node:crypto';
import { mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { join, relative } from 'node:path';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';

const [buildDir, sourceDir, iconDir, outDir, contentDir, fontDir] = process.argv.slice(2);
rmSync(outDir, { recursive: true, force: true });
mkdirSync(outDir, { recursive: true });

// The start-up screen: the root in its first state and every class alive there, all the way
// down and in all their states. Which library files hold those classes (the page draws its first
// frame from them alone), and the pictures they can show.
function startScreen(libraryDir) {
  const classes = {}, fileOf = {};
  for (const f of readdirSync(libraryDir).filter((n) => n.endsWith('.json')).sort()) {
    for (const [name, def] of Object.entries(JSON.parse(readFileSync(join(libraryDir, f), 'utf8')).classes)) {
      classes[name] = def;
      fileOf[name] = f;
    }
  }
  const files = new Set(), pictures = new Set(), seen = new Set();
  const inFirstState = (child) => {
    const s = child.states;
    return s === undefined || (typeof s === 'number' ? s === 1 : s[0] <= 1);
  };
  const visit = (name, onlyFirst) => {
    const def = classes[name];
    if (!def || (!onlyFirst && seen.has(name))) return;
    if (!onlyFirst) seen.add(name);
    files.add(fileOf[name]);
    for (const a of def.art || []) if (a.shape === 'svg') pictures.add(a.file);
    for (const c of def.children || []) if (!onlyFirst || inFirstState(c)) visit(c.class, false);
  };
  visit('Ads', true);
  // The fonts of the words the first frame shows: the root's first state, its children shown
  // there, each in its own first state (nothing plays before the game is made).
  const fonts = new Set();
  const shows = (child) => inFirstState(child) && child.visible !== false;
  const look = (name) => {
    const def = classes[name];
    if (!def) return;
    for (const a of def.art || [])
      if (a.shape === 'text' && !a.hitOnly && inFirstState(a)) fonts.add(a.bold ? 'DejaVuSans-Bold.ttf' : 'DejaVuSans.ttf');
    for (const c of def.children || []) if (shows(c)) look(c.class);
  };
  look('Ads');
  return { files: [...files].sort(), pictures, fonts };
}

function filesUnder(dir) {
  return readdirSync(dir, { withFileTypes: true }).flatMap((e) =>
    e.isDirectory() ? filesUnder(join(dir, e.name)) : [join(dir, e.name)]).sort();
}

function packageOf(files) {
  let offset = 0;
  const index = files.map(({ path, bytes }) => {
    const entry = [path, offset, bytes.length];
    offset += bytes.length;
    return entry;
  });
  const head = Buffer.from(JSON.stringify(index));
  const length = Buffer.alloc(4);
  length.writeUInt32LE(head.length);
  return Buffer.concat([length, head, ...files.map((f) => f.bytes)]);
}

const hashOf = (bytes) => createHash('sha256').update(bytes).digest('hex').slice(0, 12);
function hashed(bytes, stem, ext) {
  const name = `${stem}.${hashOf(bytes)}.${ext}`;
  writeFileSync(join(outDir, name), bytes);
  return name;
}

const types = { js: 'text/javascript', wasm: 'application/wasm', data: 'application/octet-stream' };
const game = ['js', 'wasm'].map((kind) => {
  const bytes = readFileSync(join(buildDir, `morrowgate.${kind}`));
  return { name: hashed(bytes, 'morrowgate', kind), bytes: bytes.length, kind, type: types[kind] };
});
const content = [
  ...['library', 'plan', 'art'].flatMap((d) => filesUnder(join(contentDir, d))).map((f) =>
    ({ path: `content/${relative(contentDir, f)}`, file: f })),
  ...readdirSync(fontDir).filter((n) => /^DejaVuSans.*\.ttf$/.test(n)).sort().map((n) =>
    ({ path: `fonts/${n}`, file: join(fontDir, n) })),
].map((c) => ({ ...c, bytes: readFileSync(c.file) }));
const first = startScreen(join(contentDir, 'library'));
content.push({ path: 'content/first-screen.list', bytes: Buffer.from(first.files.join('\n') + '\n') });
const packageOfFile = (c) => {
  if (c.path.startsWith('content/art/')) return first.pictures.has(c.path.slice('content/'.length)) ? 'start' : 'rest';
  if (c.path.startsWith('content/library/')) return first.files.includes(c.path.slice('content/library/'.length)) ? 'start' : 'game';
  if (c.path.startsWith('fonts/')) return first.fonts.has(c.path.slice('fonts/'.length)) ? 'start' : 'game';
  return c.path === 'content/first-screen.list' ? 'start' : 'game';
};
for (const kind of ['start', 'game', 'rest']) {
  const files = content.filter((c) => packageOfFile(c) === kind);
  const bytes = packageOf(files);
  game.push({ name: hashed(bytes, `morrowgate-${kind}`, 'data'), bytes: bytes.length, kind, type: types.data });
}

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
