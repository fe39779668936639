// Keeps the build for offline play: the page once loaded comes back without the network. The
// hashed files never change under their names (cache first); the page itself is asked of the
// network first, so a new build reaches the player, and comes from the cache when offline.
const version = '@VERSION@';
const files = @FILES@;
const cacheName = 'morrowgate-' + version;

self.addEventListener('install', (event) => {
  // The page has put the build's big files in the cache as it loaded them; fetch the rest.
  event.waitUntil(caches.open(cacheName)
    .then((cache) => Promise.all(files.map((f) => cache.match(f).then((hit) => hit || cache.add(f)))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('morrowgate-') && n !== cacheName)
      .map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== 'GET' || url.origin !== self.location.origin) return;
  const page = event.request.mode === 'navigate';
  if (page) {
    event.respondWith(fetch(event.request).catch(() =>
      caches.match('morrowgate.html', { cacheName })));
    return;
  }
  event.respondWith(caches.match(event.request, { cacheName, ignoreSearch: true })
    .then((hit) => hit || fetch(event.request)));
});
