// Keeps the game's files for a visit without the network. webapp/make_site.py writes the build's
// id and its file list in below; the game's files carry the id in their names, so one build's
// files are never served with another's.
var BUILD = '@BUILD@';
var FILES = @FILES@;
var CACHE = 'tunnel-gunner-' + BUILD;

// The files come from the browser's HTTP cache when the page has just loaded them (the page
// asks for this worker once the game has started), so the first visit downloads them once.
self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return cache.addAll(FILES);
  }).then(function () {
    return self.skipWaiting();
  }));
});

// Once a build's files are all kept, the older builds' caches go.
self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) {
      return name.indexOf('tunnel-gunner-') === 0 && name !== CACHE;
    }).map(function (name) {
      return caches.delete(name);
    }));
  }).then(function () {
    return self.clients.claim();
  }));
});

// The page comes from the network when there is one, so a new build is what the next visit
// starts (its files have new names, which the network has); without the network, or when the
// server fails, it is this build's page. Everything else is served from the cache first.
self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  if (request.mode === 'navigate') {
    event.respondWith(fetch(request).then(function (response) {
      return response.ok ? response : caches.match('./', { cacheName: CACHE }).then(function (kept) {
        return kept || response;
      });
    }).catch(function () {
      return caches.match('./', { cacheName: CACHE });
    }));
    return;
  }
  event.respondWith(caches.match(request, { cacheName: CACHE }).then(function (kept) {
    return kept || fetch(request);
  }));
});
