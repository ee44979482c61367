// The page's service worker: after the first visit the page works offline.
// The build fills in the page's files and a version made from their contents,
// so that a new build's worker keeps its files in a new cache and, once it
// takes over, deletes the old one. Only this origin's GET requests for those
// files are answered from the cache; anything else goes to the network as if
// there were no worker.
'use strict';

const VERSION = '@KEYLEX_WEB_VERSION@';
const FILES = [@KEYLEX_WEB_FILES@];
const PREFIX = 'keylexicons-';
const CACHE = PREFIX + VERSION;

// The page's files by their addresses in this worker's scope ('./' is the
// page itself, which index.html names too).
const scoped = (file) => new URL(file, self.registration.scope).href;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(['./', ...FILES])));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((names) => Promise.all(names
    .filter((name) => name.startsWith(PREFIX) && name !== CACHE)
    .map((name) => caches.delete(name)))));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  url.hash = '';
  const key = url.href === scoped('index.html') ? scoped('./') : url.href;
  if (!['./', ...FILES].map(scoped).includes(key)) return;
  event.respondWith(caches.match(key, { cacheName: CACHE }).then((kept) => kept || fetch(request)));
});
