// The page's offline copy. Each version of the page keeps all its files in
// a cache of its own, filled completely before the version is used; a new
// version waits until no page of the old one is open, so a page never gets
// files of two versions. The browser checks for a new version on each start.
'use strict';

const kVersion = '@WELLENFLOH_SITE_VERSION@';
const kFiles = '@WELLENFLOH_SITE_FILES@'.split(' ');
const kCache = 'wellenfloh-' + kVersion;

self.addEventListener('install', (event) => {
  // Past the browser's HTTP cache: the files of this version, not of one before.
  event.waitUntil(caches.open(kCache).then((cache) =>
    cache.addAll(kFiles.map((file) => new Request(file, { cache: 'reload' })))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((names) => Promise.all(
    names.filter((name) => name.startsWith('wellenfloh-') && name !== kCache)
      .map((name) => caches.delete(name)))));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || !request.url.startsWith(self.registration.scope)) return;
  // The page itself, under whatever address and query it was opened.
  const wanted = request.mode === 'navigate' ? 'index.html' : request;
  event.respondWith(caches.open(kCache)
    .then((cache) => cache.match(wanted, { ignoreSearch: true }))
    .then((kept) => kept || fetch(request)));
});
