// The page in headless Chromium: the real program's screens read from the
// cells it presents, its keys from keyboard events and the on-screen keys, the
// end of a run and the next, and one screen compared cell by cell with the
// native program's screen after the same keys (the word search beside it is
// search_test.mjs's).
// node --test page_test.mjs, with KEYLEX_PAGE (the built page folder) and
// KEYLEX_NATIVE_SCREEN (the native screen tool); KEYLEX_SCREENSHOT, when set,
// is where the page's picture is saved; KEYLEX_CHROMIUM the browser.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { CHROMIUM, chromiumAvailable, servePage, launch, screenOf, waitForRow, settle, press } from './page_harness.mjs';

const PAGE_DIR = process.env.KEYLEX_PAGE;
const NATIVE_SCREEN = process.env.KEYLEX_NATIVE_SCREEN;
const skip = chromiumAvailable() ? false : `Chromium is not installed (${CHROMIUM})`;

let server;
let browser;
before(async () => {
  if (skip) return;
  server = await servePage(PAGE_DIR);
  browser = await launch();
});
after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
});

async function openPage() {
  const page = await browser.newPage();
  await page.setViewport({ width: 1100, height: 900 });
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  await page.goto(server.url);
  await waitForRow(page, 24, 'Press a key to begin...');
  await page.focus('#screen');
  page.errors = errors;
  return page;
}

// The screen as the page draws it: each row's text and, from the colour
// classes of its spans, the attribute of every cell.
async function drawnScreen(page) {
  return page.$$eval('#screen .row', (rows) => {
    const attrs = [];
    for (const row of rows) {
      for (const span of row.children) {
        const fg = Number(/\bf(\d+)\b/.exec(span.className)[1]);
        const bg = Number(/\bb(\d+)\b/.exec(span.className)[1]);
        const attr = fg | (bg << 4) | (span.classList.contains('k') ? 128 : 0);
        for (let i = 0; i < span.textContent.length; ++i) attrs.push(attr);
      }
    }
    return { rows: rows.map((row) => row.textContent), attrs };
  });
}

async function rowText(page, row) { return (await screenOf(page)).rows[row - 1]; }

// The keys that turn 683-3467 into MUFFINS on the key selection screen.
const MUFFINS_KEYS = ['F2', 'F3', 'F3', 'F4', 'F4', 'F5', 'F5', 'F6', 'F7', 'F7'];

test('the title cycles its colours and the text is in the page as text', { skip }, async () => {
  const page = await openPage();
  const logoColour = async () => (await screenOf(page)).attrs[7 * 80 + 2] & 15;  // row 8, column 3
  const seen = new Set([await logoColour()]);
  for (let i = 0; i < 8 && seen.size < 3; ++i) {
    await new Promise((resolve) => setTimeout(resolve, 150));
    seen.add(await logoColour());
  }
  assert.ok(seen.size >= 3, `the logo's colour did not cycle: ${[...seen]}`);
  assert.match(await rowText(page, 15), /Version 2\.0/);
  assert.equal(await page.evaluate(() => [...document.fonts].find((font) =>
    font.family.includes('KEYLEXICONS')).status), 'loaded', 'the served font was not loaded');
  assert.deepEqual((await drawnScreen(page)).rows, (await screenOf(page)).rows);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('option 2 turns MUFFINS into 6833467', { skip }, async () => {
  const page = await openPage();
  await press(page, 'x', '2');
  await page.keyboard.type('MUFFINS');
  await press(page, 'Enter');
  const rows = (await screenOf(page)).rows.join('\n');
  assert.match(rows, /║MUFFINS║/);
  assert.match(rows, /║6833467║/);
  await page.close();
});

test('option 1: 683-3467 becomes MUFFINS with the function keys, as on the native screen',
  { skip }, async () => {
    const page = await openPage();
    await press(page, 'x', '1');
    await page.keyboard.type('683-3467');
    await press(page, 'Enter', ...MUFFINS_KEYS);
    const screen = await screenOf(page);
    assert.ok(screen.rows.some((row) => row.includes('MUFFINS')), screen.rows.join('\n'));
    const cursor = await page.evaluate(() => window.keylex.shown.cursor);

    // The same keys on the native program, in the in-memory terminal.
    const native = JSON.parse(execFileSync(NATIVE_SCREEN,
      ['x', '1', 'type:683-3467', 'Enter', ...MUFFINS_KEYS], { encoding: 'utf8' }));
    assert.deepEqual(screen.rows, native.rows);
    assert.deepEqual(screen.attrs, native.attrs);
    assert.deepEqual(cursor, native.cursor);
    assert.deepEqual(await drawnScreen(page), { rows: native.rows, attrs: native.attrs });
    // The blinking word is drawn blinking.
    assert.ok(await page.$('#screen .k'), 'no blinking cell on the page');
    if (process.env.KEYLEX_SCREENSHOT) await page.screenshot({ path: process.env.KEYLEX_SCREENSHOT });

    // Shift+F1 takes position 1 back to its previous entry (M to the digit 6;
    // F1 would give N), as natively.
    await press(page, 'Shift+F1');
    assert.match((await rowText(page, 6)), /║6UFFINS║/);
    const back = JSON.parse(execFileSync(NATIVE_SCREEN,
      ['x', '1', 'type:683-3467', 'Enter', ...MUFFINS_KEYS, 'Shift+F1'], { encoding: 'utf8' }));
    assert.deepEqual((await screenOf(page)).rows, back.rows);
    assert.notDeepEqual(back.rows, native.rows);
    await page.close();
  });

test('the on-screen keys drive the program and Ins switches the cursor shape', { skip }, async () => {
  const page = await openPage();
  await press(page, 'x', '1');
  const cursor = () => page.evaluate(() => window.keylex.shown.cursor);
  assert.equal((await cursor())[3], 0, 'the line editor starts with the underline cursor');
  // The cursor is drawn on its cell: one cell is a 25th of the screen's height
  // and an 80th of a row's width.
  const [, row, column] = await cursor();
  const drawn = await page.evaluate(() => {
    const box = (element) => element.getBoundingClientRect();
    const screenBox = box(document.getElementById('screen'));
    const rowBox = box(document.querySelector('#screen .row'));
    const cursorBox = box(document.getElementById('cursor'));
    return {
      column: 1 + (cursorBox.left - screenBox.left) / (rowBox.width / 80),
      row: 1 + (cursorBox.bottom - screenBox.top - 1) / rowBox.height,
    };
  });
  assert.ok(Math.abs(drawn.column - column) < 0.1 && Math.floor(drawn.row) === row,
    `cursor at ${row},${column} drawn at ${JSON.stringify(drawn)}`);
  await page.click('#keyrow [data-key="Insert"]');
  await settle(page);
  assert.equal((await cursor())[3], 1, 'Ins gives the half-block cursor');
  assert.ok(await page.$('#cursor.half'));
  await press(page, 'Insert');
  assert.equal((await cursor())[3], 0);
  assert.ok(await page.$('#cursor.underline'));
  // Ctrl+T from the key row shows the function-key line on row 25.
  const row25 = await rowText(page, 25);
  await page.click('#keyrow [data-key="t"]');
  await settle(page);
  assert.notEqual(await rowText(page, 25), row25);
  await page.close();
});

test('a phone keyboard: characters typed into the Keyboard field reach the program', { skip }, async () => {
  const page = await openPage();
  await page.click('#keyboard');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'typing');
  await press(page, 'x');
  // Text that comes as input events only, as from an on-screen keyboard.
  await page.keyboard.sendCharacter('2');
  await settle(page);
  await page.keyboard.sendCharacter('MUFFINS');
  await press(page, 'Enter');
  assert.match((await screenOf(page)).rows.join('\n'), /║6833467║/);
  assert.equal(await page.$eval('#typing', (field) => field.value), '');
  await page.close();
});

test('keys the browser would take are kept from it while the screen has the focus', { skip }, async () => {
  const page = await openPage();
  await page.evaluate(() => {
    window.notReloaded = true;
    window.kept = [];
    document.getElementById('screen').addEventListener('keydown',
      (event) => event.key === 'Control' || window.kept.push(event.key + ':' + event.defaultPrevented));
  });
  await press(page, 'F1', 'F3', 'F5', 'F7', 'F10', 'Ctrl+f', 'Ctrl+r', 'Ctrl+u');
  assert.deepEqual(await page.evaluate(() => window.kept),
    ['F1', 'F3', 'F5', 'F7', 'F10', 'f', 'r', 'u'].map((key) => key + ':true'));
  assert.ok(await page.evaluate(() => window.notReloaded), 'the page was reloaded');
  await waitForRow(page, 14, '2 - Convert');  // F1 took the title to the menu
  await page.close();
});

test('Ctrl+C with text selected on the screen copies it and does not stop the program', { skip }, async () => {
  const page = await openPage();
  await press(page, 'x', '2');
  await page.evaluate(() => {
    const range = document.createRange();
    range.selectNodeContents(document.querySelectorAll('#screen .row')[0]);
    window.getSelection().removeAllRanges();
    window.getSelection().addRange(range);
  });
  await press(page, 'Ctrl+c');
  assert.doesNotMatch((await screenOf(page)).rows.join('\n'), /\*Break\*/);
  await page.evaluate(() => window.getSelection().removeAllRanges());
  await press(page, 'Ctrl+c');
  assert.match((await screenOf(page)).rows.join('\n'), /\*Break\*/);
  await page.close();
});

test('Esc at the menu ends the run; the page offers a new one', { skip }, async () => {
  const page = await openPage();
  await press(page, 'x', 'Escape');
  await page.waitForSelector('#ended:not([hidden])');
  assert.match(await page.$eval('#ended-text', (e) => e.textContent), /has ended/);
  await page.click('#restart');
  await waitForRow(page, 24, 'Press a key to begin...');
  assert.ok(await page.$('#ended[hidden]'));
  await page.close();
});

test('Ctrl+C and Ctrl+Break at a prompt stop the program as in a terminal', { skip }, async () => {
  const page = await openPage();
  for (const stop of ['Ctrl+c', 'Ctrl+Cancel']) {
    await press(page, 'x', '2', stop);
    const rows = (await screenOf(page)).rows.join('\n');
    assert.match(rows, /\*Break\*/, stop);
    assert.match(rows, /Hit any key to return to system/, stop);
    // The console drops keys typed in its closing pause (300 ms).
    await new Promise((resolve) => setTimeout(resolve, 400));
    await press(page, 'x');
    await page.waitForSelector('#ended:not([hidden])');
    await page.click('#restart');
    await waitForRow(page, 24, 'Press a key to begin...');
  }
  await page.close();
});
