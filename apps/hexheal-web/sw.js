// The page's service worker: keeps every file of one build of the game in a cache named after that
// build, and answers the page's requests from it, so that the game starts and plays offline after the
// first visit. tools/web-finish.py writes VERSION (a digest of all the build's files) and FILES below.
//
// A new build (another VERSION) is installed beside the running one: its files are all downloaded into
// their own cache first (an install that misses one fails and is tried again later). It takes over when
// no page of the old build is open any more, so the next start of the game runs the new build, and a page
// never mixes files of two builds; the old cache is deleted then.
'use strict';
const VERSION = '@VERSION@';
const FILES = @FILES@;
const CACHE = 'hexheal-' + VERSION;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) =>
    // Every file asked of the server again (a copy in the browser's HTTP cache is taken only when the
    // server says it is still the same), so the cache holds this build and no older file.
    cache.addAll(FILES.map((f) => new Request(f, {cache: 'no-cache'})))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((names) => Promise.all(
    names.filter((n) => n.startsWith('hexheal-') && n !== CACHE).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;  // reports and other hosts go to the network
  const scope = new URL(self.registration.scope);
  let path = url.pathname.startsWith(scope.pathname) ? url.pathname.slice(scope.pathname.length) : null;
  if (path === null) return;
  if (path === '' || request.mode === 'navigate') path = 'index.html';
  if (!FILES.includes(path)) return;
  event.respondWith(caches.open(CACHE).then((cache) => cache.match(path)).then((kept) => kept || fetch(request)));
});

// The page asks which build it runs (shown in its log and read by the tests).
self.addEventListener('message', (event) => {
  if (event.data === 'version' && event.source) event.source.postMessage({version: VERSION});
});
