// The page's figures, in headless Chromium (not a test: it prints a table and
// exits 0 unless a figure could not be measured at all):
// - the title's colour step: the time between its frames (200 ms by design);
// - page load to title: from the start of the navigation to the first screen
//   that shows the title, as performance.now() on the page tells it;
// - key to frame: from a key's keydown to the animation frame after the
//   screen it caused was presented (goal: one frame, 16 ms), F1 pressed again
//   and again on the key selection screen, median and worst;
// - processor time while the program waits on each screen: the title, the
//   menu, a prompt (its cursor blinking), option 2's answer, the key selection
//   screen (which polls; its word blinks), and the blank screen after the end
//   of a run, as the renderer's task time (CDP Performance.getMetrics
//   TaskDuration) over an idle span, in per cent of that span (goal: at most
//   2 % on the title, 1 % on the others);
// - the word search, from the form's submit to the list drawn, for a number
//   (its spellings) and a word (its number): goal 16 ms;
// - the bytes a first visit downloads, file by file: the files' sizes and
//   what the page's server (tools/serve_page.py) sends, compressed.
// node bench/web/page_bench.mjs PAGE_FOLDER [--presses N] [--idle-ms N]
import path from 'node:path';
import { existsSync, statSync } from 'node:fs';
import { spawn } from 'node:child_process';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const { servePage, launch, waitForRow } = await import(path.join(here, '../../tests/web/page_harness.mjs'));

const args = process.argv.slice(2);
const folder = args[0];
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 ? Number(args[i + 1]) : fallback;
};
const presses = option('--presses', 100);
const idleMs = option('--idle-ms', 3000);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const server = await servePage(folder);
const browser = await launch();
const rows = [];
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 1100, height: 900 });
  const cdp = await page.createCDPSession();
  await cdp.send('Performance.enable');
  const taskSeconds = async () => {
    const { metrics } = await cdp.send('Performance.getMetrics');
    return metrics.find((m) => m.name === 'TaskDuration').value;
  };
  const busyPercent = async () => {
    const before = await taskSeconds();
    await sleep(idleMs);
    return (100 * (await taskSeconds() - before)) / (idleMs / 1000);
  };

  page.on('pageerror', (error) => console.error(`page error: ${error}`));
  await page.goto(server.url);
  await waitForRow(page, 24, 'Press a key to begin...');
  const loadToTitle = await page.evaluate(() => window.keylex.stats.firstPresentAt);
  rows.push(['page load to title', `${loadToTitle.toFixed(0)} ms`, '']);
  await page.waitForFunction(() => window.keylex.wordData.ready, { timeout: 30000 });
  const idleRow = async (screen, goal) => {
    const busy = await busyPercent();
    rows.push([`processor while waiting: ${screen}`, `${busy.toFixed(2)} %`,
               `${busy <= goal ? 'ok' : 'MISS'} (goal ${goal} %) over ${idleMs} ms`]);
  };
  await idleRow('title', 2);
  const frames = await page.evaluate(() => window.keylex.stats.presentTimes.slice(-11));
  const steps = frames.slice(1).map((t, i) => t - frames[i]).sort((a, b) => a - b);
  rows.push(['title colour step, median', `${steps[Math.floor(steps.length / 2)].toFixed(1)} ms`,
             'the program waits 200 ms a step']);

  await page.focus('#screen');
  await page.keyboard.press('x');
  await waitForRow(page, 14, '2 - Convert');
  await sleep(300);
  await idleRow('menu', 1);

  await page.keyboard.press('2');
  await waitForRow(page, 6, 'telephone number');
  await sleep(300);
  await idleRow('prompt (option 2)', 1);
  await page.keyboard.type('MUFFINS');
  await page.keyboard.press('Enter');
  await waitForRow(page, 16, '6833467');
  await sleep(300);
  await idleRow("option 2's answer", 1);
  await page.keyboard.press('x');
  await waitForRow(page, 14, '2 - Convert');

  await page.keyboard.press('1');
  await sleep(200);
  await page.keyboard.type('5551234567');
  await page.keyboard.press('Enter');
  await waitForRow(page, 16, 'F1');
  await sleep(300);
  await idleRow('key selection', 1);
  await page.evaluate(() => { window.keylex.stats.keyToFrame.length = 0; });
  for (let i = 0; i < presses; ++i) {
    await page.keyboard.press('F1');
    await page.waitForFunction((n) => window.keylex.stats.keyToFrame.length > n, {}, i);
  }
  const times = (await page.evaluate(() => window.keylex.stats.keyToFrame)).sort((a, b) => a - b);
  const median = times[Math.floor(times.length / 2)];
  rows.push(['key to frame (F1), median', `${median.toFixed(1)} ms`,
             `${median <= 16 ? 'ok' : 'MISS'} (goal 16 ms)`]);
  rows.push(['key to frame (F1), worst', `${times[times.length - 1].toFixed(1)} ms`, `${presses} presses`]);

  // The blank screen after the end of a run (Esc, Esc), the focus on the
  // button that starts the next.
  await page.keyboard.press('Escape');
  await waitForRow(page, 14, '2 - Convert');
  await page.keyboard.press('Escape');
  await page.waitForSelector('#ended:not([hidden])');
  await sleep(300);
  await idleRow('after the end of a run', 1);

  // The word search: the form's whole handler, the program's command line on
  // the unpacked lists and the list drawn, timed on the page, both ways.
  const searchMedian = (text) => page.evaluate((value) => {
    document.getElementById('search-number').value = value;
    const form = document.getElementById('search-form');
    const out = [];
    for (let i = 0; i < 11; ++i) {
      const start = performance.now();
      form.requestSubmit();
      out.push(performance.now() - start);
    }
    return out.sort((a, b) => a - b)[5];
  }, text);
  for (const text of ['1-800-356-9377', 'MUFFINS']) {
    const median = await searchMedian(text);
    rows.push([`word search ${text}, median`, `${median.toFixed(1)} ms`,
               `${median <= 16 ? 'ok' : 'MISS'} (goal 16 ms), 11 searches`]);
  }

  // The bytes of a first visit as the page's own server sends them
  // (tools/serve_page.py, precompressed where the browser takes it), beside
  // the files' own sizes: the response bodies the browser received.
  const served = spawn('/usr/bin/python3', [path.join(here, '../../tools/serve_page.py'), '--port', '0',
    '--lifetime', '300', '--quiet', folder], { stdio: ['ignore', 'pipe', 'inherit'] });
  try {
    const url = await new Promise((resolve) => served.stdout.once('data', (line) => resolve(String(line).trim())));
    const context = await browser.createBrowserContext();
    const visit = await context.newPage();
    const network = await visit.createCDPSession();
    await network.send('Network.enable');
    const responses = new Map();
    network.on('Network.responseReceived', ({ requestId, response }) => {
      const headers = Object.fromEntries(Object.entries(response.headers).map(([k, v]) => [k.toLowerCase(), v]));
      responses.set(requestId, { url: response.url, encoding: headers['content-encoding'] || '',
                                 body: Number(headers['content-length'] || 0) });
    });
    await visit.goto(url);
    await visit.waitForFunction(() => window.keylex.wordData?.ready, { timeout: 30000 });
    let raw = 0;
    let wire = 0;
    let gzipped = 0;
    const files = [...responses.values()].map((r) => ({ ...r, name: new URL(r.url).pathname.slice(1) || 'index.html' }))
      .sort((a, b) => a.name.localeCompare(b.name));
    for (const { name, encoding, body } of files) {
      const size = statSync(path.join(folder, name)).size;
      rows.push([`download: ${name}`, `${(size / 1024).toFixed(0)} KB`,
                 `${(body / 1024).toFixed(1)} KB as served${encoding ? ` (${encoding})` : ''}`]);
      raw += size;
      wire += body;
      const copy = path.join(folder, name + '.gz');
      gzipped += existsSync(copy) ? statSync(copy).size : size;
    }
    rows.push(['download: total', `${(raw / 1024).toFixed(0)} KB`,
               `${(wire / 1024).toFixed(0)} KB as served (${(gzipped / 1024).toFixed(0)} KB where gzip alone is taken)`]);
    await context.close();
  } finally {
    served.kill();
  }
} catch (error) {
  console.error(`ERROR: ${error.message}`);
  process.exitCode = 1;
} finally {
  await browser.close();
  server.close();
}
const width = Math.max(...rows.map((r) => r[0].length));
for (const [name, value, note] of rows) console.log(`${name.padEnd(width)}  ${value.padStart(10)}  ${note}`);
