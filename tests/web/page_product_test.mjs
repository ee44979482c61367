// The page as its users meet it, in headless Chromium with real key events:
// the keys that stay the browser's and the way out of the screen, the focus,
// the end of a run, what a screen reader hears (the accessibility tree),
// paste, phones, reduced motion and a hidden page, the program's loading and
// its failure, the light scheme, no seams between rows at twice the size.
// node --test page_product_test.mjs, with KEYLEX_PAGE (the built page folder);
// KEYLEX_CHROMIUM the browser.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { CHROMIUM, chromiumAvailable, servePage, launch, screenOf, waitForRow, openTitle, press, settle }
  from './page_harness.mjs';

const skip = chromiumAvailable() ? false : `Chromium is not installed (${CHROMIUM})`;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

let server;
let browser;
before(async () => {
  if (skip) return;
  server = await servePage(process.env.KEYLEX_PAGE);
  browser = await launch();
});
after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
});

async function openPage(prepare) {
  const page = await openTitle(browser, server.url, prepare);
  await page.focus('#screen');
  return page;
}

// What a screen reader hears from the live region: its text in the
// accessibility tree.
async function heard(page) {
  const node = await page.accessibility.snapshot({ root: await page.$('#screen-words'), interestingOnly: false });
  const texts = [];
  const walk = (n) => {
    if (n.role === 'StaticText') texts.push(n.name);
    for (const child of n.children || []) walk(child);
  };
  if (node) walk(node);
  return texts.join(' ');
}
async function waitHeard(page, pattern) {
  for (let i = 0; i < 40; ++i) {
    const text = await heard(page);
    if (pattern.test(text)) return text;
    await sleep(100);
  }
  assert.fail(`never heard ${pattern}; last heard: ${await heard(page)}`);
}

// Presses a chord (modifiers held, then the key) and tells whether the page
// kept it from the browser.
async function chord(page, modifiers, key) {
  for (const modifier of modifiers) await page.keyboard.down(modifier);
  await page.keyboard.press(key);
  for (const modifier of [...modifiers].reverse()) await page.keyboard.up(modifier);
  return page.evaluate(() => window.lastKeyPrevented);
}
async function watchKeys(page) {
  await page.evaluate(() => {
    window.notReloaded = true;
    const note = (event) => {
      if (!['Control', 'Shift', 'Alt'].includes(event.key)) window.lastKeyPrevented = event.defaultPrevented;
    };
    // After the page's own handlers: on the screen for the program's keys
    // (which go no further), on the window for the rest.
    document.getElementById('screen').addEventListener('keydown', note);
    window.addEventListener('keydown', note);
  });
}

test('keys the program has no use for stay the browser\'s, and Tab leaves the screen', { skip }, async () => {
  const page = await openPage();
  await press(page, 'x');
  await watchKeys(page);
  const browserKeys = [
    [[], 'F11'], [[], 'F12'], [['Control', 'Shift'], 'KeyI'], [['Control'], 'Equal'], [['Control', 'Shift'], 'Equal'], [['Control'], 'Minus'],
    [['Control'], 'Digit0'], [['Control'], 'KeyL'], [['Alt'], 'KeyD'], [['Alt'], 'ArrowLeft'],
    [['Control'], 'KeyD'], [['Control'], 'KeyH'], [['Control'], 'KeyJ'], [[], 'ContextMenu'],
  ];
  for (const [modifiers, key] of browserKeys) {
    await page.focus('#screen');
    assert.equal(await chord(page, modifiers, key), false, `${[...modifiers, key].join('+')} was kept from the browser`);
  }
  // The program's own keys stay the program's.
  for (const [modifiers, key] of [[[], 'F6'], [[], 'F10'], [['Control'], 'KeyF'], [['Shift'], 'F10']]) {
    await page.focus('#screen');
    assert.equal(await chord(page, modifiers, key), true, `${[...modifiers, key].join('+')} reached the browser`);
  }
  await settle(page);
  assert.equal(await page.evaluate(() => window.keylex.queuedKeys()), 0);
  await waitForRow(page, 14, '2 - Convert');  // none of them changed the menu

  // On the menu Tab moves on from the screen, to the next control.
  await page.focus('#screen');
  await page.keyboard.press('Tab');
  assert.notEqual(await page.evaluate(() => document.activeElement.id), 'screen');
  // At a prompt Tab is the line editor's; Shift+Tab still moves back.
  await page.focus('#screen');
  await press(page, '2');
  assert.equal(await chord(page, [], 'Tab'), true);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
  assert.equal(await chord(page, ['Shift'], 'Tab'), false);
  assert.notEqual(await page.evaluate(() => document.activeElement.id), 'screen');
  assert.ok(await page.evaluate(() => window.notReloaded));
  // The way out is said next to the screen, and tied to it for screen readers.
  const help = await page.$eval('#screen', (s) => document.getElementById(s.getAttribute('aria-describedby')).textContent);
  assert.match(help, /Shift\+Tab/);
  assert.match(help, /Ctrl\+L/);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('the hidden typing field is out of the tab order and focus shows on every control', { skip }, async () => {
  const page = await openPage();
  // Every stop of the tab order from the screen on, to the end of the page.
  const stops = [];
  for (let i = 0; i < 40; ++i) {
    await page.keyboard.press('Tab');
    const stop = await page.evaluate(() => {
      const element = document.activeElement;
      const style = getComputedStyle(element);
      return {
        id: element.id || (element.tagName === 'BUTTON' ? element.textContent.trim() : element.tagName),
        outline: style.outlineStyle, width: parseFloat(style.outlineWidth),
      };
    });
    if (stop.id === 'BODY' || stops.some((s) => s.id === stop.id)) break;
    stops.push(stop);
  }
  assert.ok(stops.some((s) => s.id === 'keyboard') && stops.some((s) => s.id === 'search-number'),
    JSON.stringify(stops));
  assert.ok(!stops.some((s) => s.id === 'typing'), 'the typing field is in the tab order');
  for (const stop of stops) {
    assert.ok(stop.outline !== 'none' && stop.width >= 2, `no visible focus on ${stop.id}: ${JSON.stringify(stop)}`);
  }
  // Shift+Tab from the Number field lands on the Keyboard button.
  await page.focus('#search-number');
  await page.keyboard.down('Shift');
  await page.keyboard.press('Tab');
  await page.keyboard.up('Shift');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'keyboard');
  // Typing through the Keyboard button shows on the screen's outline.
  await page.keyboard.press('Enter');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'typing');
  assert.notEqual(await page.$eval('#screen', (s) => getComputedStyle(s).outlineColor),
    await page.evaluate(() => { document.getElementById('typing').blur(); return getComputedStyle(document.getElementById('screen')).outlineColor; }));
  await page.close();
});

test('at the end of a run the focus is on "Start KEYLEXICONS again", Enter starts a new run', { skip }, async () => {
  const page = await openPage();
  await press(page, 'x', 'Escape');
  await page.waitForSelector('#ended:not([hidden])');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'restart');
  // The blank screen's cursor stays lit, not blinking.
  assert.equal(await page.$eval('#cursor', (c) => getComputedStyle(c).animationName), 'none');
  await waitHeard(page, /KEYLEXICONS has ended/);
  await page.keyboard.press('Enter');
  await waitForRow(page, 24, 'Press a key to begin...');
  assert.ok(await page.$('#ended[hidden]'));
  assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
  await press(page, 'x');
  await waitForRow(page, 14, '2 - Convert');
  await page.close();
});

test('a screen reader hears the prompt, the line, the answer, the word formed and the stop', { skip }, async () => {
  const page = await openPage();
  await waitHeard(page, /KEYLEXICONS.*Press a key to begin/);
  await press(page, 'x');
  await waitHeard(page, /1 - Manipulate a telephone number.*Esc - Exit/);
  await press(page, '2');
  await waitHeard(page, /Enter the KEYLEXICON to convert to a telephone number \(max\. 10 characters\):$/);
  await page.keyboard.type('MUFFINS');
  await press(page, 'Enter');
  const answer = await waitHeard(page, /6833467/);
  assert.match(answer, /^Typed: MUFFINS\. MUFFINS is\.\.\. 6833467$/);
  await press(page, 'x', '1');
  await page.keyboard.type('683-3467');
  await press(page, 'Enter');
  const selection = await waitHeard(page, /The word/);
  assert.match(selection, /Typed: 683-3467\. Digits 6833467\. The word: MTDDGMP\./);
  assert.match(selection, /Use function keys F1 through F7/);
  await press(page, 'F1');
  assert.equal(await waitHeard(page, /The word: N/), 'The word: NTDDGMP.');
  await press(page, 'Escape', 'x', '2', 'Ctrl+c');
  await waitHeard(page, /Break: stopped\..*Hit any key to return to system/);
  await sleep(400);
  await press(page, 'x');
  await waitHeard(page, /KEYLEXICONS has ended/);
  // The screen's rows, runs of padding and box characters, are not read.
  const tree = JSON.stringify(await page.accessibility.snapshot());
  assert.doesNotMatch(tree, /[═║╔]/);
  await page.close();
});

test('paste types the clipboard into the line, up to its limit, with one bell at most', { skip }, async () => {
  const page = await openPage();
  await browser.defaultBrowserContext().overridePermissions(server.url.replace(/\/$/, ''),
    ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
  const paste = async (text) => {
    await page.evaluate((t) => navigator.clipboard.writeText(t), text);
    await page.keyboard.down('Control');
    await page.keyboard.press('KeyV', { commands: ['Paste'] });
    await page.keyboard.up('Control');
    await settle(page, 300);
  };
  await press(page, 'x', '2');
  await paste('muffins\nsecond line');
  await press(page, 'Enter');
  assert.match((await screenOf(page)).rows.join('\n'), /║6833467║/);

  // A long paste onto a line that holds five characters: the line stops
  // short of 255 (the line editor takes keys typed ahead in groups, and a
  // group that would not fit rings the bell) and the bell rings once.
  await press(page, 'x', '2');
  await page.keyboard.type('abcde');
  await settle(page);
  const bells = await page.evaluate(() => window.keylex.stats.bells);
  await paste('B'.repeat(10000));
  const screen = (await screenOf(page)).rows.join('');
  const typed = screen.match(/B/g).length;
  assert.ok(typed >= 200 && 5 + typed <= 255, `${typed} characters pasted`);
  assert.ok(await page.evaluate(() => window.keylex.stats.bells) - bells <= 1);
  // Pasted onto the full line, none of it fits: one bell for all of it.
  const full = await page.evaluate(() => window.keylex.stats.bells);
  await paste('C'.repeat(10000));
  assert.doesNotMatch((await screenOf(page)).rows.join(''), /CC/);
  assert.equal(await page.evaluate(() => window.keylex.stats.bells) - full, 1);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('phones: the whole screen upright with a suggestion to turn, the width used sideways, 44 px targets',
  { skip }, async () => {
    for (const [width, height] of [[390, 844], [844, 390]]) {
      const page = await openPage((p) => p.setViewport({ width, height, isMobile: true, hasTouch: true }));
      const layout = await page.evaluate(() => {
        const box = (id) => document.getElementById(id).getBoundingClientRect();
        const screen = box('screen');
        return {
          screen: { left: screen.left, right: screen.right, width: screen.width, height: screen.height },
          fontSize: parseFloat(getComputedStyle(document.getElementById('screen')).fontSize),
          hint: getComputedStyle(document.getElementById('turn-hint')).display !== 'none',
          small: [...document.querySelectorAll('#keyrow button, #search-go')]
            .map((b) => [b.textContent, b.getBoundingClientRect()])
            .filter(([, r]) => r.width < 44 || r.height < 44).map(([t]) => t),
          inputs: ['search-number', 'search-keypad', 'typing']
            .map((id) => parseFloat(getComputedStyle(document.getElementById(id)).fontSize)),
        };
      });
      const where = `${width}x${height}: ${JSON.stringify(layout)}`;
      assert.ok(layout.screen.left >= 0 && layout.screen.right <= width, where);
      assert.deepEqual(layout.small, [], where);
      assert.ok(layout.inputs.every((size) => size >= 16), where);
      if (width < height) {
        assert.ok(layout.hint, where);
      } else {
        assert.ok(!layout.hint, where);
        assert.ok(layout.screen.height <= height && layout.screen.width >= 0.7 * width, where);
        assert.ok(layout.fontSize >= 12, where);
      }
      // A tap on the screen focuses the field the phone's keyboard types into.
      const screen = await page.$('#screen');
      const box = await screen.boundingBox();
      await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
      assert.equal(await page.evaluate(() => document.activeElement.id), 'typing', where);
      await page.close();
    }
  });

// The title's logo colour as the program presents it, and as the page draws it.
async function logoColours(page) {
  return page.evaluate(() => {
    const i = 7 * 80 + 2;  // row 8, column 3: a block of the logo
    let cell = 0;
    for (const span of document.querySelectorAll('#screen .row')[7].children) {
      const length = span.textContent.length;
      if (i - 7 * 80 < cell + length) return [window.keylex.shown.attrs[i] & 15, span.className];
      cell += length;
    }
    return null;
  });
}

test('reduced motion: the title shows one colour and blinking text and the cursor are steady', { skip }, async () => {
  const page = await openPage((p) => Promise.all([p.setViewport({ width: 1100, height: 900 }),
    p.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'reduce' }])]));
  const program = new Set();
  const drawn = new Set();
  for (let i = 0; i < 8; ++i) {
    const [colour, className] = await logoColours(page);
    program.add(colour);
    drawn.add(className);
    await sleep(120);
  }
  assert.ok(program.size >= 3, 'the program stopped cycling: the cells must stay the same');
  assert.equal(drawn.size, 1, `the logo was drawn in ${[...drawn]}`);
  await press(page, 'x', '1');
  assert.equal(await page.$eval('#cursor', (c) => getComputedStyle(c).animationName), 'none');
  await page.keyboard.type('6833467');
  await press(page, 'Enter');
  const opacities = new Set();
  for (let i = 0; i < 6; ++i) {
    opacities.add(await page.$eval('#screen .k > span', (s) => getComputedStyle(s).opacity));
    await sleep(100);
  }
  assert.deepEqual([...opacities], ['1']);
  await page.close();

  // Without the preference the word blinks.
  const moving = await openPage();
  await press(moving, 'x', '1');
  await moving.keyboard.type('6833467');
  await press(moving, 'Enter');
  const seen = new Set();
  for (let i = 0; i < 8 && seen.size < 2; ++i) {
    seen.add(await moving.$eval('#screen .k > span', (s) => getComputedStyle(s).opacity));
    await sleep(90);
  }
  assert.deepEqual([...seen].sort(), ['0', '1']);
  await moving.close();
});

test('the title stops cycling while the page is hidden and goes on where it was', { skip }, async () => {
  const page = await openPage();
  const colour = async () => (await logoColours(page))[0];
  const other = await browser.newPage();
  await other.bringToFront();
  assert.equal(await page.evaluate(() => document.visibilityState), 'hidden');
  await sleep(300);
  const hidden = await colour();
  await sleep(1000);
  assert.equal(await colour(), hidden, 'the title went on cycling in a hidden page');
  await page.bringToFront();
  await other.close();
  await sleep(300);
  const next = await colour();
  assert.ok(next === hidden + 1 || next === hidden + 2 || (hidden >= 14 && next <= 2),
    `after ${hidden} came ${next}`);
  await page.close();
});

test('loading: progress while the program arrives, the font asked for at once', { skip }, async () => {
  const page = await browser.newPage();
  // The files from the network, not from the service worker an earlier
  // visit installed.
  await page.setBypassServiceWorker(true);
  await page.setViewport({ width: 1100, height: 900 });
  await page.emulateNetworkConditions({ download: 300 * 1024, upload: 300 * 1024, latency: 20 });
  await page.goto(server.url, { waitUntil: 'domcontentloaded' });
  const seen = [];
  for (let i = 0; i < 100; ++i) {
    const state = await page.evaluate(() => ({
      text: document.getElementById('loading-text').textContent,
      value: document.getElementById('loading-bar').value,
      max: document.getElementById('loading-bar').max,
      hidden: document.getElementById('loading').hidden,
    }));
    if (state.hidden) break;
    seen.push(state);
    await sleep(100);
  }
  const partway = seen.filter((s) => /Loading the program: [\d,]+ KB of [\d,]+ KB/.test(s.text) &&
                                     s.value > 0 && s.value < s.max);
  assert.ok(partway.length >= 2, JSON.stringify(seen.slice(0, 5)));
  assert.ok(partway.at(-1).value > partway[0].value);
  await page.emulateNetworkConditions(null);
  await waitForRow(page, 24, 'Press a key to begin...', 30000);
  assert.ok(await page.$('#loading[hidden]'));
  const font = await page.evaluate(() => {
    const entry = performance.getEntriesByType('resource').find((e) => e.name.endsWith('keylex-mono.woff'));
    return { start: entry.startTime, initiator: entry.initiatorType, firstScreen: window.keylex.stats.firstPresentAt };
  });
  assert.equal(font.initiator, 'link', JSON.stringify(font));
  assert.ok(font.start < font.firstScreen, JSON.stringify(font));
  await page.close();
});

test('a program file that fails to load is named, with a button that tries again', { skip }, async () => {
  for (const [file, failure] of [['keylexicons.wasm', 'abort'], ['keylexicons.wasm', 404], ['keylexicons.js', 404]]) {
    const page = await browser.newPage();
    await page.setBypassServiceWorker(true);
    await page.setViewport({ width: 1100, height: 900 });
    await page.setRequestInterception(true);
    let failing = true;
    page.on('request', (request) => {
      if (failing && request.url().endsWith('/' + file)) {
        if (failure === 'abort') request.abort('internetdisconnected');
        else request.respond({ status: failure, body: 'no' });
      } else {
        request.continue();
      }
    });
    await page.goto(server.url);
    await page.waitForSelector('#load-problem:not([hidden])');
    const text = await page.$eval('#loading-text', (e) => e.textContent);
    assert.match(text, new RegExp(`could not be loaded: ${file.replace('.', '\\.')}`), text);
    if (failure === 404 && file.endsWith('.wasm')) assert.match(text, /HTTP 404/);
    if (failure === 'abort') assert.match(text, /the connection failed/);
    await waitHeard(page, /could not be loaded/);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'load-retry');
    failing = false;
    await page.keyboard.press('Enter');
    await waitForRow(page, 24, 'Press a key to begin...', 20000);
    assert.ok(await page.$('#loading[hidden]'));
    await page.close();
  }
});

test('the page has a description and a light scheme around a screen that keeps its colours', { skip }, async () => {
  const page = await openPage((p) => Promise.all([p.setViewport({ width: 1100, height: 900 }),
    p.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'light' }])]));
  assert.match(await page.$eval('meta[name="description"]', (m) => m.content), /telephone keypad/);
  const colours = await page.evaluate(() => ({
    page: getComputedStyle(document.body).backgroundColor,
    screen: getComputedStyle(document.getElementById('screen')).backgroundColor,
    prompt: getComputedStyle(document.querySelectorAll('#screen .row')[23].children[1]).color,
  }));
  const [r, g, b] = colours.page.match(/\d+/g).map(Number);
  assert.ok(r + g + b > 600, colours.page);
  assert.equal(colours.screen, 'rgb(0, 0, 0)');
  assert.equal(colours.prompt, 'rgb(255, 85, 85)');  // "Press a key to begin..." in light red
  await page.close();
});

// The weakest pixel, as a fraction of the stroke's own brightness, down the
// lines that cross from one row into the next: the middle of the logo's
// blocks, and the strokes of the double box's vertical lines (found across
// the middle of each ║). 1 where no seam shows; pixels read from a
// screenshot drawn onto a canvas in the page.
async function weakestJoin(page) {
  const png = await page.screenshot({ encoding: 'base64' });
  return page.evaluate(async (data) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + data;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext('2d', { willReadFrequently: true });
    context.drawImage(image, 0, 0);
    const scale = image.width / window.innerWidth;
    const brightness = (x, y) => {
      const [r, g, b] = context.getImageData(Math.round(x), Math.round(y), 1, 1).data;
      return r + g + b;
    };
    const { glyphs } = window.keylex.shown;
    const rows = [...document.querySelectorAll('#screen .row')].map((row) => row.getBoundingClientRect());
    const box = document.getElementById('screen').getBoundingClientRect();
    const cell = box.width / 80;
    const at = (r, c) => glyphs[r * 80 + c];
    const goesDown = new Set([0x2588, 0x2551, 0x2554, 0x2557]);
    const comesFromAbove = new Set([0x2588, 0x2551, 0x255A, 0x255D]);
    let weakest = { value: 1, where: 'no joins' };
    for (let r = 0; r + 1 < 25; ++r) {
      for (let c = 0; c < 80; ++c) {
        if (!goesDown.has(at(r, c)) || !comesFromAbove.has(at(r + 1, c))) continue;
        // Where the strokes are: bright across both cells, in their middle
        // (a corner's vertical stroke, below or above its horizontal ones).
        const across = (row, glyph, top) => {
          const corner = glyph !== 0x2551 && glyph !== 0x2588;
          return (rows[row].top + rows[row].height * (corner ? (top ? 0.85 : 0.15) : 0.5)) * scale;
        };
        const yTop = across(r, at(r, c), true);
        const yBottom = across(r + 1, at(r + 1, c), false);
        const xs = [];
        for (let x = (box.left + c * cell) * scale; x < (box.left + (c + 1) * cell) * scale; ++x) xs.push(x);
        const peakTop = Math.max(...xs.map((x) => brightness(x, yTop)));
        const peakBottom = Math.max(...xs.map((x) => brightness(x, yBottom)));
        const strokes = xs.filter((x) => brightness(x, yTop) >= 0.9 * peakTop &&
                                         brightness(x, yBottom) >= 0.9 * peakBottom);
        for (const x of strokes) {
          const stroke = Math.min(brightness(x, yTop), brightness(x, yBottom));
          const from = (rows[r].top + rows[r].height * 0.75) * scale;
          const to = (rows[r + 1].top + rows[r + 1].height * 0.25) * scale;
          for (let yy = from; yy <= to; ++yy) {
            const value = brightness(x, yy) / stroke;
            if (value < weakest.value) weakest = { value, where: `column ${c + 1}, rows ${r + 1}/${r + 2}` };
          }
        }
      }
    }
    return weakest;
  }, png);
}

test('no seam between rows at twice the size: the logo\'s blocks and the double box', { skip }, async () => {
  for (const width of [777, 1000, 1234]) {
    const page = await openPage((p) => Promise.all([p.setViewport({ width, height: 800, deviceScaleFactor: 2 }),
      p.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'reduce' }])]));
    const logo = await weakestJoin(page);
    assert.ok(logo.value > 0.9, `${width} px, the logo: ${JSON.stringify(logo)}`);
    await press(page, 'x', '2');
    await page.keyboard.type('MUFFINS');
    await press(page, 'Enter');
    const frame = await weakestJoin(page);
    assert.notEqual(frame.where, 'no joins');
    assert.ok(frame.value > 0.9, `${width} px, the double box: ${JSON.stringify(frame)}`);
    await page.close();
  }
});
