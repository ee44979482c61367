// Keeps the page working offline after its first visit: the service worker
// (sw.js) keeps the page's files. Where the page may have none (served over
// plain http from another host, or opened as a file) it works as before.
'use strict';

if ('serviceWorker' in navigator) {
  window.addEventListener('load', () => {
    navigator.serviceWorker.register('sw.js').catch(() => {});
  });
}
