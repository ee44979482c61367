// Keeps the page working offline after its first visit: the service worker
// (sw.js) keeps the page's files. Where the page may have none (served over
// plain http from another host, or opened as a file) it works as before.
'use strict';

if ('serviceWorker' in navigator) {
  window.addEventListener('load', () => {
    // Each visit asks for sw.js again, so that the visit after a new build
    // finds it (offline the check fails, and the kept build goes on).
    navigator.serviceWorker.register('sw.js').then((registration) => registration.update()).catch(() => {});
  });
}
