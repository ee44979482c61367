// Drives the built page in headless Chromium for the tests and the web bench:
// serves the page folder on 127.0.0.1, opens it, and reads the cells the
// program last presented (window.keylex.shown) as text and attributes.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

export const CHROMIUM = process.env.KEYLEX_CHROMIUM || '/usr/bin/chromium';
const TYPES = {
  '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
  '.woff': 'font/woff', '.gz': 'application/gzip',
};

// Serves `folder` on 127.0.0.1 at a free port; counts the bytes it sends.
export async function servePage(pageFolder) {
  const folder = path.resolve(pageFolder);
  const served = { bytes: 0, files: {} };
  const server = createServer(async (request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    const file = path.join(folder, name === '/' ? 'index.html' : name);
    if (!file.startsWith(folder + path.sep)) {
      response.writeHead(403).end();
      return;
    }
    try {
      const body = await readFile(file);
      served.bytes += body.length;
      served.files[path.basename(file)] = body.length;
      response.writeHead(200, {
        'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream', 'Content-Length': body.length,
      });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { url: `http://127.0.0.1:${server.address().port}/`, served, close: () => server.close() };
}

export function chromiumAvailable() { return existsSync(CHROMIUM); }

export async function launch() {
  return puppeteer.launch({
    executablePath: CHROMIUM,
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--window-size=1280,1000'],
  });
}

// The screen as 25 strings of 80 characters, and the attribute bytes.
export async function screenOf(page) {
  return page.evaluate(() => {
    const { glyphs, attrs } = window.keylex.shown;
    const rows = [];
    for (let r = 0; r < 25; ++r) rows.push(String.fromCharCode(...glyphs.subarray(r * 80, r * 80 + 80)));
    return { rows, attrs: Array.from(attrs) };
  });
}

// Waits until row `row` (1-25) of the presented screen holds `text`.
export async function waitForRow(page, row, text, timeout = 10000) {
  await page.waitForFunction((r, t) => {
    const g = window.keylex.shown.glyphs.subarray((r - 1) * 80, r * 80);
    return String.fromCharCode(...g).includes(t);
  }, { timeout, polling: 'mutation' }, row, text).catch(async (error) => {
    const { rows } = await screenOf(page);
    throw new Error(`row ${row} never showed ${JSON.stringify(text)}; the screen:\n${rows.join('\n')}\n${error}`);
  });
}

// Opens the page at `url` in a new tab and waits for the title; `prepare`
// runs on the tab before it loads (viewport, media features, interception).
// The tab's page errors are collected in page.errors.
export async function openTitle(browser, url, prepare = async (page) => {
  await page.setViewport({ width: 1100, height: 900 });
}) {
  const page = await browser.newPage();
  await prepare(page);
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  page.errors = errors;
  await page.goto(url);
  await waitForRow(page, 24, 'Press a key to begin...');
  return page;
}

// Waits until the program has taken every queued key, then a little for it
// to draw what they led to.
export async function settle(page, ms = 150) {
  await page.waitForFunction(() => window.keylex.queuedKeys() === 0);
  await new Promise((resolve) => setTimeout(resolve, ms));
}

// Presses keys named as puppeteer names them, "Ctrl+x" style for one modifier.
export async function press(page, ...keys) {
  for (const key of keys) {
    const [modifier, name] = key.includes('+') && key.length > 1 ? key.split('+') : [null, key];
    const held = { Ctrl: 'Control' }[modifier] || modifier;
    if (held) await page.keyboard.down(held);
    await page.keyboard.press(name);
    if (held) await page.keyboard.up(held);
  }
  await settle(page);
}
