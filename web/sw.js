// Keeps the game's files for an offline start. The build writes the version
// (a hash of every file below) and the list; each version has a cache of its
// own, so a page is always served one version's files, never a mix. A new
// version is fetched whole while the old one still serves, and takes over once
// no page of the old one is open; the old cache then goes.
"use strict";
const VERSION = "@VERSION@";
const FILES = @FILES@;
const CACHE = "twinkiss-" + VERSION;

self.addEventListener("install", (event) => {
  // "no-cache": the browser's copy is used only once the server says it is current.
  event.waitUntil(caches.open(CACHE).then((cache) =>
    cache.addAll(FILES.map((f) => new Request(f, { cache: "no-cache" })))));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys().then((names) => Promise.all(
    names.filter((n) => n.startsWith("twinkiss-") && n !== CACHE).map((n) => caches.delete(n)))));
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== location.origin) return;
  // The page itself whatever its query (?renderer=...).
  const lookup = request.mode === "navigate" ? new URL("./", self.registration.scope).href : request;
  event.respondWith(caches.open(CACHE).then((cache) =>
    cache.match(lookup, { ignoreSearch: request.mode === "navigate" }).then((hit) => hit || fetch(request))));
});
