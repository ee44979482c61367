// The search panel in headless Chromium, served by the page's own server
// (tools/serve_page.py): a number's spellings and a word's number, more
// spellings, nothing found, copy, the link with a search in it, a word-list
// load that fails and its retry, and the page offline after its first visit;
// and the server itself: precompressed files, cache headers, no way out of
// its folder.
// node --test search_test.mjs, with KEYLEX_PAGE (the built page folder) and
// KEYLEX_CHROMIUM (the browser).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { cpSync, mkdtempSync, rmSync, symlinkSync, utimesSync, writeFileSync, readFileSync } from 'node:fs';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliCompressSync, brotliDecompressSync, gunzipSync, gzipSync } from 'node:zlib';
import { CHROMIUM, chromiumAvailable, launch, waitForRow } from './page_harness.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const SERVER = path.join(here, '../../tools/serve_page.py');
const PAGE_DIR = process.env.KEYLEX_PAGE;
const skip = chromiumAvailable() ? false : `Chromium is not installed (${CHROMIUM})`;

// Starts the page's server on a free port; it stops when the tests end, or
// by itself after ten minutes.
const servers = [];
async function serve(folder) {
  const child = spawn('/usr/bin/python3', [SERVER, '--port', '0', '--lifetime', '600', '--quiet', folder],
    { stdio: ['ignore', 'pipe', 'inherit'] });
  servers.push(child);
  const url = await new Promise((resolve, reject) => {
    child.stdout.once('data', (line) => resolve(String(line).trim()));
    child.once('exit', (code) => reject(new Error(`the server ended (${code})`)));
  });
  return { url, stop: () => child.kill() };
}

let site;
let browser;
before(async () => {
  if (skip) return;
  site = await serve(PAGE_DIR);
  browser = await launch();
});
after(async () => {
  if (browser) await browser.close();
  for (const child of servers) child.kill();
});

// A page in a browser context of its own (its own service worker, caches
// and permissions), the word lists loaded unless `ready` is false.
async function openPanel(url = site.url, { ready = true, before: prepare } = {}) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 1100, height: 900 });
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(String(error)));
  if (prepare) await prepare(page, context);
  await page.goto(url);
  if (ready) await page.waitForFunction(() => window.keylex.wordData?.ready, { timeout: 20000 });
  page.done = () => context.close();
  return page;
}

const answers = (page) => page.$$eval('#search-results li .answer', (items) => items.map((i) => i.textContent));
const text = (page, selector) => page.$eval(selector, (element) => element.textContent);

// Types into the panel's field and presses Enter, as a person would.
async function find(page, query, keypad = 'e161') {
  await page.select('#search-keypad', keypad);
  await page.click('#search-number', { clickCount: 3 });
  await page.keyboard.press('Backspace');
  await page.type('#search-number', query);
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.getElementById('search-summary').textContent !== '' ||
    document.getElementById('search-problem').textContent !== '');
  return answers(page);
}

test('a number gives its spellings and a word the number it dials, on either keypad', { skip }, async () => {
  const page = await openPanel();
  await waitForRow(page, 24, 'Press a key to begin...');
  const spellings = await find(page, '1-800-356-9377');
  assert.equal(spellings[0], '1-800-FLOWERS');
  assert.equal(spellings.length, 20);
  assert.match(await text(page, '#search-summary'), /^20 spellings of 1-800-356-9377, best first \(1-800-FLOWERS\); there are more:$/);
  assert.equal(await page.evaluate(() => location.hash), '#1-800-356-9377');
  const cases = [
    // [typed, keypad, what must be among the answers, what must not]
    ['MUFFINS', 'e161', ['6833467'], []],
    ['1-800-flowers', 'e161', ['1-800-3569377'], []],
    ['quiz', 'classic', ['0840'], []],
    ['966', 'e161', ['ZOO'], []],
    ['966', 'classic', [], ['ZOO']],
    ['066', 'classic', ['ZOO'], []],
    ['1-800-356-9377 x12', 'e161', ['1-800-FLOWERS x12'], []],
  ];
  for (const [typed, keypad, present, absent] of cases) {
    const got = await find(page, typed, keypad);
    for (const answer of present) assert.ok(got.includes(answer), `${typed} (${keypad}): ${got}`);
    for (const answer of absent) assert.ok(!got.includes(answer), `${typed} (${keypad}): ${got}`);
  }
  assert.deepEqual(await find(page, 'MUFFINS'), ['6833467']);
  assert.equal(await text(page, '#search-summary'), 'MUFFINS dials 6833467:');
  assert.equal(await text(page, '#search-problem'), '');
  // A number the search refuses: its reason, and no answers.
  assert.deepEqual(await find(page, '555-12?4'), []);
  assert.match(await text(page, '#search-problem'), /invalid character '\?'/);
  // The program on the screen is still waiting for its key.
  await page.focus('#screen');
  await page.keyboard.press('x');
  await waitForRow(page, 14, '2 - Convert');
  assert.deepEqual(page.errors, []);
  await page.done();
});

test('offensive spellings only when the box is ticked', { skip }, async () => {
  const page = await openPanel();
  const plain = await find(page, '212-555-1234');
  assert.ok(plain.length > 0);
  assert.ok(!plain.some((answer) => /KKK/.test(answer)), String(plain));
  await page.click('#search-offensive');
  assert.equal((await find(page, '212-555-1234'))[0], '212-KKK-1234');
  // A word's number is the same either way.
  assert.deepEqual(await find(page, 'MUFFINS'), ['6833467']);
  await page.done();
});

test('more spellings: 20 more at a time, then all of them; nothing found says so', { skip }, async () => {
  const page = await openPanel();
  assert.equal((await find(page, '5683')).length, 20);
  const first = await page.$('#search-results li');
  await page.focus('#search-more');
  await page.keyboard.press('Enter');
  assert.equal((await answers(page)).length, 40);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'search-more', 'the focus left More');
  assert.ok(await first.evaluate((item) => item.isConnected), 'the items shown were drawn again');
  await page.click('#search-all');
  const all = await answers(page);
  // As many as the command line gives with no limit, in its order.
  const native = execFileSync(path.join(here, '../../build/keylexicons'), ['--words', '--max', '0', '5683'],
    { encoding: 'utf8' }).trim().split('\n');
  assert.deepEqual(all, native);
  assert.ok(await page.$('#search-more-row[hidden]'), 'More is still offered after the last');
  assert.match(await text(page, '#search-summary'), new RegExp(`^${native.length} spellings of 5683, best first \\(LOVE\\):$`));

  assert.deepEqual(await find(page, '0000'), []);
  assert.match(await text(page, '#search-summary'), /No spellings of 0000/);
  assert.ok(await page.$('#search-more-row[hidden]'));
  await page.done();
});

test('each answer has a copy button that puts it on the clipboard', { skip }, async () => {
  // With the Clipboard API, and through the fallback where the API refuses.
  for (const way of ['clipboard', 'fallback']) {
    const page = await openPanel(site.url, {
      before: async (page, context) => {
        await context.overridePermissions(new URL(site.url).origin, ['clipboard-read', 'clipboard-write',
          'clipboard-sanitized-write']);
        if (way === 'fallback') {
          await page.evaluateOnNewDocument(() => {
            navigator.clipboard.writeText = () => Promise.reject(new DOMException('denied', 'NotAllowedError'));
            const copy = document.execCommand.bind(document);
            document.execCommand = (command) => {
              window.copiedByCommand = document.activeElement.value;
              return copy(command);
            };
          });
        }
      },
    });
    await find(page, '1-800-356-9377');
    const button = (await page.$$('#search-results .copy'))[1];
    const second = (await answers(page))[1];
    assert.equal(await button.evaluate((b) => b.getAttribute('aria-label')), `Copy ${second}`);
    await button.click();
    await page.waitForFunction(() => document.getElementById('search-copied').textContent !== '');
    assert.equal(await text(page, '#search-copied'), `Copied ${second}.`, way);
    if (way === 'clipboard') {
      assert.equal(await page.evaluate(() => navigator.clipboard.readText()), second);
    } else {
      assert.equal(await page.evaluate(() => window.copiedByCommand), second);
      assert.equal(await page.evaluate(() => document.activeElement.getAttribute('aria-label')), `Copy ${second}`);
    }
    await page.done();
  }
});

test('a link with a number in it opens the page with that search done', { skip }, async () => {
  const page = await openPanel(site.url + '#1-800-356-9377');
  await page.waitForSelector('#search-results li');
  assert.equal((await answers(page))[0], '1-800-FLOWERS');
  assert.equal(await page.$eval('#search-number', (field) => field.value), '1-800-356-9377');
  // A link to a word on the classic keypad, followed on the open page.
  await page.evaluate(() => { location.hash = '#quiz&keypad=classic'; });
  await page.waitForFunction(() => document.getElementById('search-summary').textContent === 'quiz dials 0840:');
  assert.deepEqual(await answers(page), ['0840']);
  assert.equal(await page.$eval('#search-keypad', (select) => select.value), 'classic');
  // A search made on the page is kept in its address, spaces and all.
  await find(page, '683 3467');
  assert.equal(await page.evaluate(() => location.hash), '#683+3467');
  await page.reload();
  await page.waitForFunction(() => window.keylex.wordData?.ready);
  await page.waitForSelector('#search-results li');
  assert.equal((await answers(page))[0], 'MUFFINS');
  await page.done();
});

test('a word-list load that fails says what failed and offers to try again', { skip }, async () => {
  const failures = [
    // [how the download fails, what the page must say]
    [(request) => request.abort('internetdisconnected'), /the server could not be reached/],
    [(request) => request.respond({ status: 404, body: 'gone' }), /the server answered 404/],
    [(request) => request.respond({ status: 200, body: 'not a gzip file' }), /arrived damaged/],
  ];
  for (const [fail, says] of failures) {
    let failing = true;
    const page = await openPanel(site.url, {
      ready: false,
      before: async (page) => {
        await page.setRequestInterception(true);
        page.on('request', (request) => {
          if (failing && request.url().endsWith('/words.tar.gz')) fail(request);
          else request.continue();
        });
      },
    });
    await page.waitForSelector('#search-retry:not([hidden])', { timeout: 20000 });
    const message = await text(page, '#search-load-text');
    assert.match(message, says);
    assert.match(message, /^The word lists could not be loaded: .*try again\.$/);
    assert.doesNotMatch(message, /TypeError|fetch/);
    // A search made meanwhile waits for the lists, and is done once they load.
    assert.deepEqual(await find(page, '683-3467'), []);
    assert.match(await text(page, '#search-summary'), /not loaded: try again/);
    failing = false;
    await page.click('#search-retry');
    await page.waitForFunction(() => window.keylex.wordData.ready, { timeout: 20000 });
    assert.equal(await text(page, '#search-load-text'), '');
    assert.ok(await page.$('#search-retry[hidden]'));
    await page.waitForSelector('#search-results li');
    assert.equal((await answers(page))[0], 'MUFFINS');
    await page.done();
  }
});

test('after its first visit the page works offline, and a new build replaces the kept files', { skip }, async () => {
  // A copy of the page, so that a new build can be made of it here.
  const folder = mkdtempSync(path.join(tmpdir(), 'keylex-offline-'));
  try {
    cpSync(PAGE_DIR, folder, { recursive: true });
    const copy = await serve(folder);
    const page = await openPanel(copy.url);
    const kept = () => page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      return caches.keys();
    });
    const [first] = await kept();
    assert.match(first, /^keylexicons-[0-9a-f]{16}$/);
    await page.setOfflineMode(true);
    await page.reload();
    await waitForRow(page, 24, 'Press a key to begin...');
    await page.waitForFunction(() => window.keylex.wordData.ready, { timeout: 20000 });
    assert.equal((await find(page, '683-3467'))[0], 'MUFFINS');
    // Offline, a request for another site is not answered from the cache.
    assert.equal(await page.evaluate(() => fetch('http://127.0.0.2:9/words.tar.gz').then(() => 'answered',
      () => 'failed')), 'failed');
    await page.setOfflineMode(false);

    // A new build: a changed file, its compressed copies and its worker made
    // again, as cmake does.
    const css = path.join(folder, 'page.css');
    writeFileSync(css, readFileSync(css, 'utf8') + '\n/* */\n');
    execFileSync('gzip', ['-9', '-n', '-k', '-f', css]);
    execFileSync('brotli', ['-q', '11', '-k', '-f', css]);
    execFileSync('touch', ['-r', css, css + '.br']);
    const worker = path.join(folder, 'sw.js');
    const files = readFileSync(worker, 'utf8').match(/const FILES = \[(.*)\];/)[1]
      .replace(/'/g, '').split(', ').join(',');
    execFileSync('cmake', [`-DTEMPLATE=${path.join(here, '../../web/sw.js')}`, `-DFOLDER=${folder}`,
      `-DFILES=${files}`, `-DOUTPUT=${worker}`, '-P', path.join(here, '../../cmake/web_offline.cmake')]);
    const next = 'keylexicons-' + readFileSync(worker, 'utf8').match(/const VERSION = '(.*)';/)[1];
    assert.notEqual(next, first);
    // The visit that finds the new build may still run the old one; the new
    // worker takes over at the latest when no page of the old one is open.
    const context = page.browserContext();
    await page.close();
    const finding = await context.newPage();
    await finding.goto(copy.url);
    await finding.waitForFunction(async (name) => (await caches.keys()).includes(name),
      { timeout: 20000, polling: 200 }, next);
    await finding.close();
    const again = await context.newPage();
    await again.goto(copy.url);
    await again.waitForFunction(async (name) => (await caches.keys()).join() === name,
      { timeout: 20000, polling: 200 }, next);
    await again.reload();
    assert.ok(await again.evaluate(() => navigator.serviceWorker.controller !== null));
    assert.match(await again.evaluate(() => fetch('page.css').then((r) => r.text())), /\/\* \*\/\n$/);
    await again.browserContext().close();
    copy.stop();
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
});

// One request to the server, as sent (Node's http leaves the path and the
// headers as given and decodes nothing).
function get(url, headers = {}, method = 'GET') {
  return new Promise((resolve, reject) => {
    const call = request(url, { method, headers }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers,
        body: Buffer.concat(chunks) }));
    });
    call.on('error', reject);
    call.end();
  });
}

test('the server sends precompressed files when asked, with cache headers, and only its folder', async () => {
  const root = mkdtempSync(path.join(tmpdir(), 'keylex-serve-'));
  try {
    const folder = path.join(root, 'web');
    execFileSync('mkdir', ['-p', folder]);
    const script = 'console.log("the page\'s script");\n'.repeat(50);
    writeFileSync(path.join(root, 'secret'), 'outside the folder');
    writeFileSync(path.join(folder, 'index.html'), '<!doctype html><title>t</title>');
    writeFileSync(path.join(folder, 'app.js'), script);
    writeFileSync(path.join(folder, 'app.js.gz'), gzipSync(script));
    writeFileSync(path.join(folder, 'app.js.br'), brotliCompressSync(script));
    writeFileSync(path.join(folder, 'lib.0123abcd.js'), script);
    writeFileSync(path.join(folder, 'words.tar.gz'), gzipSync('lists'));
    // A copy older than its file (the file changed since) is never sent.
    writeFileSync(path.join(folder, 'stale.js'), script);
    writeFileSync(path.join(folder, 'stale.js.gz'), gzipSync('old'));
    utimesSync(path.join(folder, 'stale.js.gz'), new Date(2020, 0, 1), new Date(2020, 0, 1));
    symlinkSync(path.join(root, 'secret'), path.join(folder, 'link'));
    const { url, stop } = await serve(folder);

    const cases = [
      // [path, Accept-Encoding, status, Content-Encoding, Content-Type]
      ['app.js', undefined, 200, undefined, /^text\/javascript/],
      ['app.js', 'gzip, deflate', 200, 'gzip', /^text\/javascript/],
      ['app.js', 'gzip, deflate, br', 200, 'br', /^text\/javascript/],
      ['app.js', 'br;q=0, gzip', 200, 'gzip', /^text\/javascript/],
      ['app.js', 'identity', 200, undefined, /^text\/javascript/],
      ['stale.js', 'gzip', 200, undefined, /^text\/javascript/],
      ['', 'gzip', 200, undefined, /^text\/html/],
      ['words.tar.gz', 'gzip, br', 200, undefined, /^application\/gzip$/],
      ['../secret', 'gzip', 404],
      ['%2e%2e/secret', 'gzip', 404],
      ['..%2fsecret', 'gzip', 404],
      ['link', 'gzip', 404],
      ['missing.js', 'gzip', 404],
    ];
    for (const [name, accept, status, encoding, type] of cases) {
      const headers = accept === undefined ? {} : { 'Accept-Encoding': accept };
      const response = await get(url + name, headers);
      const what = `${name} (${accept})`;
      assert.equal(response.status, status, what);
      if (status !== 200) {
        assert.doesNotMatch(String(response.body), /outside/, what);
        continue;
      }
      assert.equal(response.headers['content-encoding'], encoding, what);
      assert.match(response.headers['content-type'], type, what);
      assert.equal(Number(response.headers['content-length']), response.body.length, what);
      const body = encoding === 'gzip' ? gunzipSync(response.body)
        : encoding === 'br' ? brotliDecompressSync(response.body) : response.body;
      if (name.endsWith('.js')) assert.equal(String(body), script, what);
      if (name === 'app.js') assert.equal(response.headers.vary, 'Accept-Encoding', what);
      assert.equal(response.headers['cache-control'], 'no-cache', what);
      assert.ok(response.headers.etag, what);
    }
    // A name with its content's hash is kept for a year.
    assert.match((await get(url + 'lib.0123abcd.js')).headers['cache-control'], /max-age=31536000, immutable/);
    // Revalidation: the same ETag gives 304 with no body, for each encoding.
    for (const accept of ['gzip', 'br', '']) {
      const first = await get(url + 'app.js', { 'Accept-Encoding': accept });
      const again = await get(url + 'app.js', { 'Accept-Encoding': accept, 'If-None-Match': first.headers.etag });
      assert.equal(again.status, 304, accept);
      assert.equal(again.body.length, 0);
    }
    const gzipTag = (await get(url + 'app.js', { 'Accept-Encoding': 'gzip' })).headers.etag;
    assert.equal((await get(url + 'app.js', { 'If-None-Match': gzipTag })).status, 200,
      'the gzip copy\'s tag revalidated the plain file');
    // HEAD: the headers alone; other methods are refused.
    const head = await get(url + 'app.js', { 'Accept-Encoding': 'br' }, 'HEAD');
    assert.equal(head.headers['content-encoding'], 'br');
    assert.equal(head.body.length, 0);
    assert.equal((await get(url + 'app.js', {}, 'POST')).status, 501);
    stop();
  } finally {
    rmSync(root, { recursive: true, force: true });
  }
});
