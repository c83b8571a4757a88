// The page's offline copy. The build writes one line before this one:
//   const kBuild = {cache: 'tapstride-<build hash>', page: 'tapstride.html', files: [...]};
// Installing puts every file of the build into the cache of that name; activating removes the
// caches of other builds. A file of the build then comes from the cache: the hashed ones never
// change, and the others (manifest, icon) belong to this build's cache like the page. The page
// itself goes to the network first, so that a new build is seen as soon as there is one, and to
// the cache when there is no network. Anything else (the test page) is left to the network.
'use strict';

const kFolder = new URL('./', self.location).pathname;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kBuild.cache)
    .then((cache) => cache.addAll(kBuild.files))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith('tapstride-') && name !== kBuild.cache)
                                      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

function cached(name) {
  return caches.open(kBuild.cache).then((cache) => cache.match(name, {ignoreVary: true}));
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin || !url.pathname.startsWith(kFolder)) return;
  const name = url.pathname.slice(kFolder.length);
  if (name === kBuild.page) {
    event.respondWith(fetch(request).catch(() => cached(name).then((response) => response || Response.error())));
  } else if (kBuild.files.includes(name)) {
    event.respondWith(cached(name).then((response) => response || fetch(request)));
  }
});
