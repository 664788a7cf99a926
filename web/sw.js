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
function fromCache(request) {
  return caches.open(Kept).then(cache => cache.match(request, {ignoreSearch: true}));
}

// The page itself is held in memory as well while the worker lives, so that a
// visit is answered without reading the cache (which held the first frame up
// by a millisecond or two). The script and the program still come from the
// cache, which keeps their compiled code beside them; an answer made here has
// none. A miss is not held, so that a page cached later is found.
let page = null;  // what the cache gave for the page: {body, init}

function pageFromMemory(request) {
  if (!page) {
    page = fromCache(request).then(hit => hit && hit.arrayBuffer().then(body => ({
      body, init: {status: hit.status, statusText: hit.statusText, headers: [...hit.headers]},
    })));
    page.then(hit => hit || (page = null), () => { page = null; });
  }
  return page.then(hit => hit ? new Response(hit.body, hit.init) : fetch(request));
}

self.addEventListener('fetch', event => {
  const request = event.request;
  if (request.method !== 'GET')
    return;
  if (request.mode === 'navigate' && new URL(request.url).pathname === new URL(self.registration.scope).pathname)
    event.respondWith(pageFromMemory(request));
  else
    event.respondWith(fromCache(request).then(hit => hit || fetch(request)));
});
