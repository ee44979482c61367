// The page around the program: loads the program (with its progress, and a
// way to try again when a file fails), draws the cells the program presents,
// says in words what changed on the screen (a polite live region), queues the
// screen's keyboard events, pastes and the on-screen keys for the program's key
// waits, and tells the end of a run and starts the next (the word search is
// search_panel.js). The contract with the program's side is
// the one written in src/platform/browser/browser_port.cpp.
'use strict';

(function () {
  const ROWS = 25;
  const COLUMNS = 80;
  const FULL_BLOCK = 0x2588;
  // The longest line the program's line editor holds: a paste never types more.
  const LINE_LIMIT = 255;

  const screen = document.getElementById('screen');
  const rows = [];
  for (let r = 0; r < ROWS; ++r) {
    const row = document.createElement('div');
    row.className = 'row';
    row.setAttribute('aria-hidden', 'true');
    screen.appendChild(row);
    rows.push({ element: row, text: '' });
  }
  const cursor = document.createElement('div');
  cursor.id = 'cursor';
  cursor.hidden = true;
  screen.appendChild(cursor);

  // Figures for the tests and the web bench: when the first screen was shown,
  // when the last 64 were, and, for each key, the time from its keydown to the frame that showed the
  // screen it caused (as the browser's own clocks report them); the bells sounded.
  const stats = {
    firstPresentAt: null, presents: 0, presentTimes: [], keyToFrame: [], pendingKeyAt: null, bells: 0,
  };
  // The cells as last presented, for the tests: characters and attributes.
  const shown = {
    glyphs: new Uint16Array(ROWS * COLUMNS), attrs: new Uint8Array(ROWS * COLUMNS), cursor: [0, 1, 1, 0],
  };
  let ended = false;

  // Reduced motion: the title's logo is drawn in one colour (and page.css
  // keeps blinking cells and the cursor lit). Only the drawing changes: the
  // cells the program presents (`shown`) are the same either way.
  const reducedMotion = window.matchMedia('(prefers-reduced-motion: reduce)');
  const STEADY_LOGO = 15;

  // Whether the cells show the title: its prompt on row 24, which no other
  // screen writes there.
  const TITLE_PROMPT = 'Press a key to begin...';
  function onTitle(glyphs) {
    const start = 23 * COLUMNS + 29;
    for (let i = 0; i < TITLE_PROMPT.length; ++i) {
      if (glyphs[start + i] !== TITLE_PROMPT.charCodeAt(i)) return false;
    }
    return true;
  }

  // One row as runs of equal attributes, each a span of its colours; a run of
  // full blocks and blanks alone, or of box lines and blanks alone, is marked,
  // so that page.css draws them a little over their cells' edges and no seam
  // shows where they meet. The text of a
  // blinking run is in a span of its own, which blinks (page.css) while the
  // run's background stays. When only the colours changed, the spans keep
  // their text and take the new classes.
  const drawnGlyphs = new Uint16Array(ROWS * COLUMNS);
  const drawnColours = new Uint16Array(ROWS * COLUMNS).fill(0xFFFF);  // none drawn yet
  function drawRow(r, glyphs, attrs) {
    const start = r * COLUMNS;
    let textChanged = false;
    let coloursChanged = false;
    for (let i = start; i < start + COLUMNS; ++i) {
      if (drawnGlyphs[i] !== glyphs[i]) textChanged = true;
      if (drawnColours[i] !== attrs[i]) coloursChanged = true;
    }
    if (!textChanged && !coloursChanged) return false;
    drawnGlyphs.set(glyphs.subarray(start, start + COLUMNS), start);
    drawnColours.set(attrs.subarray(start, start + COLUMNS), start);
    const row = rows[r];
    const text = String.fromCharCode(...glyphs.subarray(start, start + COLUMNS));
    const runs = [];
    let c = 0;
    while (c < COLUMNS) {
      const attr = attrs[start + c];
      const from = c;
      let blocks = 0;
      let lines = 0;
      let others = 0;
      for (; c < COLUMNS && attrs[start + c] === attr; ++c) {
        const glyph = glyphs[start + c];
        if (glyph === FULL_BLOCK) ++blocks;
        else if (glyph >= 0x2500 && glyph <= 0x257F) ++lines;
        else if (glyph !== 32) ++others;
      }
      const drawing = others > 0 ? '' : blocks > 0 && lines === 0 ? ' fb' : lines > 0 && blocks === 0 ? ' bx' : '';
      runs.push({ from, to: c, className: 'f' + (attr & 15) + ' b' + ((attr >> 4) & 7) +
                  (attr & 128 ? ' k' : '') + drawing });
    }
    const spans = row.element.children;
    const sameRuns = row.text === text && spans.length === runs.length &&
      runs.every((run, i) => row.runEnds[i] === run.to && row.blinks[i] === run.className.includes(' k'));
    if (sameRuns) {
      runs.forEach((run, i) => { if (spans[i].className !== run.className) spans[i].className = run.className; });
    } else {
      const fragment = document.createDocumentFragment();
      for (const run of runs) {
        const span = document.createElement('span');
        span.className = run.className;
        if (run.className.includes(' k')) {
          span.appendChild(document.createElement('span')).textContent = text.slice(run.from, run.to);
        } else {
          span.textContent = text.slice(run.from, run.to);
        }
        fragment.appendChild(span);
      }
      row.element.replaceChildren(fragment);
    }
    row.text = text;
    row.runEnds = runs.map((run) => run.to);
    row.blinks = runs.map((run) => run.className.includes(' k'));
    return textChanged;
  }

  // The attributes as drawn: the program's, but for the title's logo in one
  // colour under reduced motion. True when some row's text changed.
  const drawnAttrs = new Uint8Array(ROWS * COLUMNS);
  function drawCells() {
    let attrs = shown.attrs;
    if (reducedMotion.matches && onTitle(shown.glyphs)) {
      drawnAttrs.set(attrs);
      // The logo's blocks, and the blanks between them (which look the same in
      // any colour), so that nothing is drawn again from frame to frame.
      for (let r = 0; r < ROWS; ++r) {
        const row = shown.glyphs.subarray(r * COLUMNS, (r + 1) * COLUMNS);
        if (!row.includes(FULL_BLOCK)) continue;
        for (let i = r * COLUMNS; i < (r + 1) * COLUMNS; ++i) {
          const glyph = shown.glyphs[i];
          if (glyph === FULL_BLOCK || glyph === 32) drawnAttrs[i] = (drawnAttrs[i] & 0xF0) | STEADY_LOGO;
        }
      }
      attrs = drawnAttrs;
    }
    let textChanged = false;
    for (let r = 0; r < ROWS; ++r) textChanged = drawRow(r, shown.glyphs, attrs) || textChanged;
    return textChanged;
  }
  reducedMotion.addEventListener('change', drawCells);

  // ---- What the screen says, in words, for screen readers ----
  //
  // After the screen has changed (at most four times a second) its rows are
  // read as plain text (box drawing and blocks left out) and the rows whose
  // words changed are said in the live region. While a line is being typed its
  // characters are left to the screen reader's own echo: the prompt is said,
  // and when Enter takes the line, what was typed. On the key selection screen
  // the digits and the word formed are said, not the columns of letters.
  const spoken = document.getElementById('screen-words');
  let said = new Map();  // what was last said of each part of the screen
  let line = null;       // the line being typed: where it starts, its text
  let enterTaken = false;
  let describeTimer = null;

  function plainText(from, to) {
    let text = '';
    for (let i = from; i < to; ++i) {
      const ch = shown.glyphs[i];
      text += ch >= 0x2500 && ch <= 0x259F ? ' ' : String.fromCharCode(ch);
    }
    // Letters spaced out ("K E Y L E X I C O N S") are read as one word.
    return text.replace(/\s+/g, ' ').trim().replace(/\b(?:[A-Z] ){2,}[A-Z]\b/g, (s) => s.replace(/ /g, ''))
      .replace(/\*Break\*/g, 'Break: stopped.');
  }

  function noteLine() {
    const [visible, row, column] = shown.cursor;
    if (!visible) return;
    const at = (row - 1) * COLUMNS + column - 1;
    if (line === null || at < line.start) {
      line = { start: at, text: '' };
      enterTaken = false;
    }
    // The line runs from where it started to the end of the cursor's row (a
    // long line wraps onto the rows below).
    const end = Math.max(Math.ceil((at + 1) / COLUMNS), Math.ceil((line.start + 1) / COLUMNS)) * COLUMNS;
    line.text = plainText(line.start, end);
    line.rows = [];
    for (let r = Math.floor(line.start / COLUMNS); r < end / COLUMNS; ++r) {
      line.rows.push([r, plainText(r * COLUMNS, (r + 1) * COLUMNS)]);
    }
  }

  function describe() {
    describeTimer = null;
    const parts = new Map();
    const words = [];
    if (onTitle(shown.glyphs)) parts.set('title', 'KEYLEXICONS.');
    if (line !== null && !shown.cursor[0]) {
      if (enterTaken) words.push(line.text === '' ? 'Nothing typed.' : 'Typed: ' + line.text + '.');
      // The rows of the prompt and the line, as they were while it was typed,
      // count as said: what the program wrote there since (a stop) is new.
      for (const [r, text] of line.rows) said.set(r, text);
      line = null;
      enterTaken = false;
    }
    const digitsRow = 5;
    const selection = plainText(digitsRow * COLUMNS, (digitsRow + 1) * COLUMNS).includes('===>');
    for (let r = 0; r < ROWS; ++r) {
      let from = r * COLUMNS;
      let to = from + COLUMNS;
      if (line !== null) {
        const lineRow = Math.floor(line.start / COLUMNS);
        if (r > lineRow) continue;
        if (r === lineRow) to = line.start;
      }
      if (selection && r === digitsRow) {
        const [digits, word] = plainText(from, to).split('===>');
        parts.set('digits', 'Digits ' + digits.replace(/ /g, '') + '.');
        parts.set('word', 'The word: ' + word.trim() + '.');
        continue;
      }
      // The columns of letters and the row of key labels under them.
      if (selection && ((r >= 7 && r <= 13) || r === 15)) continue;
      parts.set(r, plainText(from, to));
    }
    for (const [part, text] of parts) {
      if (text !== '' && said.get(part) !== text) words.push(text);
    }
    said = parts;
    if (words.length > 0) say(words.join(' '));
  }

  function say(text) { spoken.textContent = text; }

  // ---- The program's half of the port ----

  const queue = [];
  let wake = null;
  // A paste in progress, until the program waits for a key again: its keys
  // ring the bell at most once.
  let pasting = false;
  let pasteRang = false;

  function queueKey(key, code, mods) {
    queue.push(mods + '\t' + code + '\t' + key);
    if (stats.pendingKeyAt === null) stats.pendingKeyAt = performance.now();
    if (wake !== null) {
      const resolve = wake;
      wake = null;
      resolve();
    }
  }

  // The program's wait with a timeout (the title's frames, the polls of the
  // key selection screen): it is held while the page is hidden and goes on,
  // with the time it had left, when the page is shown again.
  let timedWait = null;
  function startTimedWait() {
    const wait = timedWait;
    wait.started = performance.now();
    wait.timer = setTimeout(() => {
      if (timedWait === wait) timedWait = null;
      wake = null;
      wait.resolve();
    }, wait.left);
  }
  document.addEventListener('visibilitychange', () => {
    if (timedWait !== null) {
      if (document.hidden && timedWait.timer !== null) {
        clearTimeout(timedWait.timer);
        timedWait.timer = null;
        timedWait.left = Math.max(0, timedWait.left - (performance.now() - timedWait.started));
      } else if (!document.hidden && timedWait.timer === null) {
        startTimedWait();
      }
    }
  });

  let lastCursor = '';
  const page = {
    present(glyphs, attrs, visible, row, column, halfBlock) {
      shown.glyphs.set(glyphs);
      shown.attrs.set(attrs);
      shown.cursor = [visible, row, column, halfBlock];
      if (stats.firstPresentAt === null) programLoaded();
      // The words are read again only when some text changed or the cursor
      // came or went (the title's frames change only colours).
      const wordsChanged = drawCells() || (visible !== 0) !== lastCursor.startsWith('v');
      // The cursor's element changes only when the cursor does.
      const attr = attrs[(row - 1) * COLUMNS + column - 1];
      const where = visible ? 'v' + row + ',' + column + ',' + halfBlock + ',' + (attr & 15) : '';
      if (where !== lastCursor) {
        cursor.hidden = !visible;
        if (visible) {
          cursor.style.left = 'calc(var(--cell-w) * ' + (column - 1) + ')';
          cursor.style.top = 'calc(var(--cell-h) * ' + (row - 1) + ')';
          cursor.className = (halfBlock ? 'half' : 'underline') + ' f' + (attr & 15);
        }
        lastCursor = where;
      }
      noteLine();
      if (wordsChanged && describeTimer === null) describeTimer = setTimeout(describe, 250);
      ++stats.presents;
      stats.presentTimes.push(performance.now());
      if (stats.presentTimes.length > 64) stats.presentTimes.shift();
      if (stats.firstPresentAt === null) stats.firstPresentAt = performance.now();
      if (stats.pendingKeyAt !== null) {
        const keyAt = stats.pendingKeyAt;
        stats.pendingKeyAt = null;
        requestAnimationFrame(() => stats.keyToFrame.push(performance.now() - keyAt));
      }
    },
    bell() {
      if (pasting) {
        if (pasteRang) return;
        pasteRang = true;
      }
      ++stats.bells;
      screen.classList.add('bell');
      setTimeout(() => screen.classList.remove('bell'), 150);
      try {
        const audio = page.audio || (page.audio = new AudioContext());
        const tone = audio.createOscillator();
        tone.frequency.value = 800;
        tone.connect(audio.destination);
        tone.start();
        tone.stop(audio.currentTime + 0.12);
      } catch (e) {
        // No sound on this page (no user gesture yet): the flash stays.
      }
    },
    queuedKeys() { return queue.length; },
    takeKey() { return queue.shift() || ''; },
    discardKeys() { queue.length = 0; },
    waitForKey(ms) {
      pasting = false;
      return new Promise((resolve) => {
        wake = () => {
          if (timedWait !== null) {
            clearTimeout(timedWait.timer);
            timedWait = null;
          }
          resolve();
        };
        if (ms >= 0) {
          timedWait = { resolve, left: ms, started: 0, timer: null };
          if (!document.hidden) startTimedWait();
        }
      });
    },
    runEnded(status, message) {
      const endedBox = document.getElementById('ended');
      const text = message === '' ? 'KEYLEXICONS has ended.' : 'KEYLEXICONS stopped: ' + message;
      document.getElementById('ended-text').textContent = text;
      endedBox.hidden = false;
      ended = true;
      screen.classList.add('ended');
      queue.length = 0;
      if (describeTimer !== null) clearTimeout(describeTimer);
      describeTimer = null;
      say(text + ' Start KEYLEXICONS again with the button below the screen.');
      const restart = document.getElementById('restart');
      restart.focus();
      return new Promise((resolve) => {
        restart.onclick = () => {
          endedBox.hidden = true;
          ended = false;
          screen.classList.remove('ended');
          queue.length = 0;
          said = new Map();
          line = null;
          screen.focus();
          resolve();
        };
      });
    },
  };

  // ---- Keys ----

  // Ctrl+C and Ctrl+Insert copy a selection made on the screen instead of
  // reaching the program.
  function copiesSelection(event) {
    if (!event.ctrlKey || (event.key !== 'c' && event.key !== 'C' && event.key !== 'Insert')) return false;
    const selection = window.getSelection();
    return selection !== null && !selection.isCollapsed && screen.contains(selection.anchorNode);
  }

  // Ctrl+V and Shift+Insert paste (the paste event types the text).
  function pastes(event) {
    return (event.ctrlKey && !event.altKey && !event.shiftKey && event.code === 'KeyV') ||
           (event.shiftKey && !event.ctrlKey && !event.altKey && event.key === 'Insert');
  }

  // Keys the program has no use for stay the browser's: full screen, the
  // developer tools, zoom, the address bar, back and forward, bookmarks,
  // history, downloads, the context menu. Tab moves on from the screen except
  // while a line is being typed (the cursor shows), where it is the line
  // editor's; Shift+Tab always moves back from the screen.
  const ZOOM_CODES = new Set(['Equal', 'Minus', 'Digit0', 'NumpadAdd', 'NumpadSubtract', 'Numpad0']);
  function browserKeeps(event) {
    const { key, code } = event;
    if (event.metaKey || key === 'F11' || key === 'F12' || key === 'ContextMenu') return true;
    if (key === 'Tab') return event.shiftKey || !shown.cursor[0];
    if (event.altKey && !event.ctrlKey && !event.shiftKey) {
      return key === 'ArrowLeft' || key === 'ArrowRight' || code === 'KeyD';
    }
    if (event.ctrlKey && !event.altKey) {
      if (event.shiftKey) return code === 'KeyI' || ZOOM_CODES.has(code) || key === '+';  // Ctrl+plus
      return code === 'KeyL' || code === 'KeyD' || code === 'KeyH' || code === 'KeyJ' ||
             ZOOM_CODES.has(code) || key === '+' || key === '-' || key === '=' || key === '0';
    }
    return false;
  }

  const MODIFIERS = new Set(['Shift', 'Control', 'Alt', 'Meta', 'AltGraph', 'CapsLock', 'NumLock', 'OS']);
  function modsOf(event) {
    return (event.shiftKey ? 's' : '') + (event.ctrlKey ? 'c' : '') + (event.altKey ? 'a' : '') +
           (event.metaKey ? 'm' : '');
  }

  function onKeyDown(event) {
    if (ended || event.isComposing || MODIFIERS.has(event.key) || copiesSelection(event) ||
        pastes(event) || browserKeeps(event)) {
      return;
    }
    // A phone's on-screen keyboard names no key; its characters come as input.
    if (event.key === 'Unidentified' && event.target === typing) return;
    // Every other key is the program's while the screen has the focus: F1
    // help, F3 and Ctrl+F find, F5 and Ctrl+R reload, F7, F10, Ctrl+U ...
    event.preventDefault();
    event.stopPropagation();
    if (event.key === 'Enter' && shown.cursor[0]) enterTaken = true;
    queueKey(event.key, event.code, modsOf(event));
  }
  screen.addEventListener('keydown', onKeyDown);

  // A paste types the clipboard's first line as keys, as many characters as a
  // line can hold; the line editor's limit stays its own, and the bell it
  // rings for characters past it sounds once for the whole paste.
  function onPaste(event) {
    event.preventDefault();
    if (ended) return;
    const text = (event.clipboardData ? event.clipboardData.getData('text/plain') : '').split(/\r\n|\r|\n/)[0];
    let count = 0;
    pasting = true;
    pasteRang = false;
    for (const character of text) {
      if (count === LINE_LIMIT) break;
      if (character < ' ' || character === '\x7f') continue;
      queueKey(character, '', '');
      ++count;
    }
  }
  screen.addEventListener('paste', onPaste);

  // Phones and tablets show their keyboard only for a text field: the Keyboard
  // button, or a tap on the screen, focuses one (out of the tab order), whose
  // keys and typed characters go to the program.
  const typing = document.getElementById('typing');
  typing.addEventListener('keydown', onKeyDown);
  typing.addEventListener('paste', onPaste);
  typing.addEventListener('input', (event) => {
    if (ended) {
      typing.value = '';
      return;
    }
    if (event.inputType === 'deleteContentBackward') queueKey('Backspace', 'Backspace', '');
    for (const character of typing.value) queueKey(character, '', '');
    typing.value = '';
  });
  const frame = document.getElementById('frame');
  // While it has the focus the screen shows it, as it does its own.
  typing.addEventListener('focus', () => frame.classList.add('typing'));
  typing.addEventListener('blur', () => frame.classList.remove('typing'));
  document.getElementById('keyboard').addEventListener('click', () => typing.focus());

  // Alt and F10 released would open the browser's menu.
  screen.addEventListener('keyup', (event) => {
    if (event.key === 'Alt' || event.key === 'F10') event.preventDefault();
  });
  let pointerType = 'mouse';
  screen.addEventListener('pointerdown', (event) => { pointerType = event.pointerType; });
  screen.addEventListener('mousedown', () => { if (pointerType !== 'touch') screen.focus(); });
  screen.addEventListener('click', () => { if (pointerType === 'touch') typing.focus(); });

  // The on-screen keys: they send their key and leave the focus on the screen.
  const shift = document.getElementById('shift');
  shift.addEventListener('mousedown', (event) => event.preventDefault());
  shift.addEventListener('click', () => {
    shift.setAttribute('aria-pressed', shift.getAttribute('aria-pressed') === 'true' ? 'false' : 'true');
    if (document.activeElement !== typing) screen.focus();
  });
  for (const button of document.querySelectorAll('#keyrow [data-key]')) {
    button.addEventListener('mousedown', (event) => event.preventDefault());
    button.addEventListener('click', () => {
      if (ended) return;
      const shifted = shift.getAttribute('aria-pressed') === 'true';
      shift.setAttribute('aria-pressed', 'false');
      const key = button.dataset.key;
      if (key === 'Enter' && shown.cursor[0]) enterTaken = true;
      queueKey(key, button.dataset.code || key, (shifted ? 's' : '') + (button.dataset.ctrl ? 'c' : ''));
      if (document.activeElement !== typing) screen.focus();
    });
  }

  // The page's other scripts (the search panel) reach the program through
  // keylex.whenReady(hook): each hook is called once with the program's Module
  // when its runtime is ready, at once if it already is.
  let runtimeReady = false;
  const readyHooks = [];
  window.Module = {
    keylexPage: page,
    onRuntimeInitialized() {
      runtimeReady = true;
      for (const hook of readyHooks.splice(0)) hook(window.Module);
    },
  };
  // For the page's other scripts, the tests and the web bench.
  window.keylex = {
    stats, shown, queuedKeys: () => queue.length,
    whenReady(hook) { if (runtimeReady) hook(window.Module); else readyHooks.push(hook); },
  };

  // ---- Loading the program ----
  //
  // The glue (keylexicons.js) is loaded from here and the program itself
  // (keylexicons.wasm) is fetched from here, at once and beside the glue, so
  // that its progress shows on the screen and a file that fails to load is
  // named with a way to try again. The program is compiled as it arrives.
  const loading = document.getElementById('loading');
  const loadingText = document.getElementById('loading-text');
  const loadingBar = document.getElementById('loading-bar');
  const loadProblem = document.getElementById('load-problem');
  const loadRetry = document.getElementById('load-retry');
  const kilobytes = (n) => Math.round(n / 1024).toLocaleString('en');

  function showProgress(received, total) {
    if (!loadProblem.hidden) return;  // what failed stays said
    if (total > 0) {
      loadingBar.max = total;
      loadingBar.value = Math.min(received, total);
      loadingText.textContent = 'Loading the program: ' + kilobytes(received) + ' KB of ' + kilobytes(total) + ' KB';
    } else {
      loadingBar.removeAttribute('value');
      loadingText.textContent = 'Loading the program: ' + kilobytes(received) + ' KB';
    }
  }

  function programLoaded() {
    loading.hidden = true;
  }

  // Says which file failed and why, and offers to try again.
  function loadFailed(file, error, retry) {
    let reason = String(error && error.message ? error.message : error);
    if (error instanceof TypeError) reason = 'the connection failed';
    if (typeof WebAssembly === 'object' && error instanceof WebAssembly.CompileError) reason = 'it arrived damaged';
    loadingBar.hidden = true;
    loadingText.textContent = 'The program could not be loaded: ' + file + ' (' + reason + ').';
    say(loadingText.textContent);
    loadProblem.hidden = false;
    loadRetry.onclick = () => {
      loadProblem.hidden = true;
      loadingBar.hidden = false;
      showProgress(0, 0);
      screen.focus();
      retry();
    };
    if (document.activeElement === screen || document.activeElement === document.body) loadRetry.focus();
  }

  // keylexicons.wasm, its progress shown as a copy of its body arrives (the
  // response itself is compiled as it streams in, and the browser keeps the
  // compiled code for the next visit).
  async function fetchProgram() {
    const response = await fetch('keylexicons.wasm', { credentials: 'same-origin' });
    if (!response.ok) throw new Error('HTTP ' + response.status + (response.statusText ? ' ' + response.statusText : ''));
    // The length is that of the bytes on the wire: it counts only when they
    // are not compressed.
    const length = Number(response.headers.get('Content-Length'));
    const total = response.headers.get('Content-Encoding') || !(length > 0) ? 0 : length;
    showProgress(0, total);
    const reader = response.clone().body.getReader();
    (async () => {
      for (let received = 0; ;) {
        const { done, value } = await reader.read();
        if (done) break;
        received += value.byteLength;
        showProgress(received, total);
      }
    })().catch(() => {});  // a failure shows where the program is compiled
    return response;
  }

  // A server that does not send the program as application/wasm: compiled
  // from its bytes instead of as it streams in.
  function compileProgram(response, imports) {
    return WebAssembly.instantiateStreaming(response, imports).catch(async (error) => {
      if (!(error instanceof TypeError) || !/MIME/.test(error.message)) throw error;
      const again = await fetch('keylexicons.wasm', { credentials: 'same-origin' });
      return WebAssembly.instantiate(await again.arrayBuffer(), imports);
    });
  }
  let programFetch = fetchProgram();
  programFetch.catch(() => {});  // handled where it is used

  window.Module.instantiateWasm = (imports, receiveInstance) => {
    const attempt = () => {
      const fetched = programFetch || fetchProgram();
      programFetch = null;
      fetched.then((response) => compileProgram(response, imports))
        .then((result) => receiveInstance(result.instance, result.module),
              (error) => loadFailed('keylexicons.wasm', error, attempt));
    };
    attempt();
    return {};
  };

  function loadGlue() {
    const script = document.createElement('script');
    script.src = 'keylexicons.js';
    script.async = true;
    script.onerror = () => {
      script.remove();
      loadFailed('keylexicons.js', 'the file could not be fetched', loadGlue);
    };
    document.body.appendChild(script);
  }
  // Once the page's other scripts have run, so that all they hand the
  // program's Module is in place before the glue reads it.
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', loadGlue);
  else loadGlue();
  Object.assign(window.keylex, { said: () => spoken.textContent, ended: () => ended });
  screen.focus();
})();
