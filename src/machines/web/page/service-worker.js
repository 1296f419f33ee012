// The page's offline copy. Each version of the page keeps all its files in
// a cache of its own, filled completely before the version is used, each
// file checked against the build's digest of it; a new version waits until
// no page of the old one is open, so a page never gets files of two
// versions. The browser checks for a new version on each start.
'use strict';

const kVersion = '@WELLENFLOH_SITE_VERSION@';
const kDigests = JSON.parse('@WELLENFLOH_SITE_DIGESTS@');
const kCache = 'wellenfloh-' + kVersion;
// A file that comes cut short or otherwise changed is fetched again this
// many times before the version is given up (the one before stays in use).
const kTries = 3;

async function sha256(bytes) {
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
  return Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('');
}

// The file as the build made it, or an error. The first try takes what the
// page fetched already, from the browser's HTTP cache, so that a first
// visit downloads each file once; a file that is not this version's (one
// kept from before) comes again past that cache.
async function fetchWhole(file) {
  for (let tries = 1; ; ++tries) {
    const response = await fetch(new Request(file, { cache: tries === 1 ? 'force-cache' : 'reload' }));
    if (response.ok && (await sha256(await response.clone().arrayBuffer())) === kDigests[file]) return response;
    if (tries === kTries) throw new Error(`${file} is not the build's (${response.status})`);
  }
}

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache).then((cache) => Promise.all(Object.keys(kDigests).map(
    (file) => fetchWhole(file).then((response) => cache.put(file, response))))).catch(async (error) => {
    await caches.delete(kCache);
    throw error;
  }));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((names) => Promise.all(
    names.filter((name) => name.startsWith('wellenfloh-') && name !== kCache)
      .map((name) => caches.delete(name)))));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || !request.url.startsWith(self.registration.scope)) return;
  // Only the site's own files, the page under whatever query it was opened
  // with: whatever else the site serves (a board's /api/, a recording named
  // in the address) comes from the network as it stands, never from here.
  const path = new URL(request.url).pathname.slice(new URL(self.registration.scope).pathname.length);
  const file = path === '' ? 'index.html' : path;
  if (!Object.hasOwn(kDigests, file)) return;
  event.respondWith(caches.open(kCache)
    .then((cache) => cache.match(file))
    .then((kept) => kept || fetch(request)));
});
