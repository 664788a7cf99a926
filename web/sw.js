// Keeps the site for use offline: all of it is cached at the first visit,
// under the site's version. A changed site is a new version (the build writes
// it here), installed in the background and taken at the next visit; the old
// version's cache then goes.
'use strict';
const Version = '@SITE_VERSION@';
const Files = [@SITE_FILES@];
const Kept = `klangoscope-${Version}`;

// Fetched past the browser's HTTP cache, which may still hold the old files.
self.addEventListener('install', event => {
  const requests = ['./', ...Files].map(file => new Request(file, {cache: 'reload'}));
  event.waitUntil(caches.open(Kept).then(cache => cache.addAll(requests)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', event => {
  event.waitUntil(caches.keys()
      .then(names => Promise.all(names.filter(name => name.startsWith('klangoscope-') && name !== Kept)
                                      .map(name => caches.delete(name))))
      .then(() => self.clients.claim()));
});

// The site's own files from the cache (a link's ?open= is no part of the
// page); anything else, such as a piece a link names elsewhere, from the network.
self.addEventListener('fetch', event => {
  if (event.request.method !== 'GET')
    return;
  event.respondWith(caches.open(Kept)
      .then(cache => cache.match(event.request, {ignoreSearch: true}))
      .then(hit => hit || fetch(event.request)));
});
