// The page around the program: draws the cells the program presents, queues
// the screen's keyboard events (and the on-screen keys) for the program's key
// waits, tells the end of a run and starts the next (the word search is
// search_panel.js). The contract with the program's side is
// the one written in src/platform/browser/browser_port.cpp.
'use strict';

(function () {
  const ROWS = 25;
  const COLUMNS = 80;
  const BLINK_MS = 267;  // the PC's blink: about 1.9 cycles a second

  const screen = document.getElementById('screen');
  const rows = [];
  for (let r = 0; r < ROWS; ++r) {
    const row = document.createElement('div');
    row.className = 'row';
    screen.appendChild(row);
    rows.push({ element: row, key: '' });
  }
  const cursor = document.createElement('div');
  cursor.id = 'cursor';
  cursor.hidden = true;
  screen.appendChild(cursor);

  // Figures for the tests and the web bench: when the first screen was shown,
  // when the last 64 were, and, for each key, the time from its keydown to the frame that showed the
  // screen it caused (as the browser's own clocks report them).
  const stats = { firstPresentAt: null, presents: 0, presentTimes: [], keyToFrame: [], pendingKeyAt: null };
  // The cells as last presented, for the tests: characters and attributes.
  const shown = {
    glyphs: new Uint16Array(ROWS * COLUMNS), attrs: new Uint8Array(ROWS * COLUMNS), cursor: [0, 1, 1, 0],
  };

  let blinkTimer = null;
  function updateBlink(anyBlinking) {
    if (anyBlinking && blinkTimer === null) {
      blinkTimer = setInterval(() => screen.classList.toggle('blink-off'), BLINK_MS);
    } else if (!anyBlinking && blinkTimer !== null) {
      clearInterval(blinkTimer);
      blinkTimer = null;
      screen.classList.remove('blink-off');
    }
  }

  // One row as runs of equal attributes, each a span of its colours.
  function drawRow(r, glyphs, attrs) {
    const start = r * COLUMNS;
    let key = '';
    for (let c = 0; c < COLUMNS; ++c) key += String.fromCharCode(glyphs[start + c], attrs[start + c] + 256);
    if (rows[r].key === key) return;
    rows[r].key = key;
    const fragment = document.createDocumentFragment();
    let c = 0;
    while (c < COLUMNS) {
      const attr = attrs[start + c];
      let text = '';
      while (c < COLUMNS && attrs[start + c] === attr) text += String.fromCharCode(glyphs[start + c++]);
      const span = document.createElement('span');
      span.className = 'f' + (attr & 15) + ' b' + ((attr >> 4) & 7) + (attr & 128 ? ' k' : '');
      span.textContent = text;
      fragment.appendChild(span);
    }
    rows[r].element.replaceChildren(fragment);
  }

  const queue = [];
  let wake = null;

  function queueKey(key, code, mods) {
    queue.push(mods + '\t' + code + '\t' + key);
    if (stats.pendingKeyAt === null) stats.pendingKeyAt = performance.now();
    if (wake !== null) {
      const resolve = wake;
      wake = null;
      resolve();
    }
  }

  const page = {
    present(glyphs, attrs, visible, row, column, halfBlock) {
      shown.glyphs.set(glyphs);
      shown.attrs.set(attrs);
      shown.cursor = [visible, row, column, halfBlock];
      let anyBlinking = false;
      for (let i = 0; i < attrs.length; ++i) if (attrs[i] & 128) { anyBlinking = true; break; }
      for (let r = 0; r < ROWS; ++r) drawRow(r, glyphs, attrs);
      updateBlink(anyBlinking);
      cursor.hidden = !visible;
      if (visible) {
        cursor.style.left = 'calc(var(--cell-w) * ' + (column - 1) + ')';
        cursor.style.top = 'calc(var(--cell-h) * ' + (row - 1) + ')';
        const attr = attrs[(row - 1) * COLUMNS + column - 1];
        cursor.className = (halfBlock ? 'half' : 'underline') + ' f' + (attr & 15);
      }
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
      return new Promise((resolve) => {
        let timer = null;
        wake = () => { if (timer !== null) clearTimeout(timer); resolve(); };
        if (ms >= 0) timer = setTimeout(() => { wake = null; resolve(); }, ms);
      });
    },
    runEnded(status, message) {
      const ended = document.getElementById('ended');
      document.getElementById('ended-text').textContent = message === ''
        ? 'KEYLEXICONS has ended.'
        : 'KEYLEXICONS stopped: ' + message;
      ended.hidden = false;
      updateBlink(false);
      return new Promise((resolve) => {
        document.getElementById('restart').onclick = () => {
          ended.hidden = true;
          queue.length = 0;
          screen.focus();
          resolve();
        };
      });
    },
  };

  // Ctrl+C and Ctrl+Insert copy a selection made on the screen instead of
  // reaching the program.
  function copiesSelection(event) {
    if (!event.ctrlKey || (event.key !== 'c' && event.key !== 'C' && event.key !== 'Insert')) return false;
    const selection = window.getSelection();
    return selection !== null && !selection.isCollapsed && screen.contains(selection.anchorNode);
  }

  const MODIFIERS = new Set(['Shift', 'Control', 'Alt', 'Meta', 'AltGraph', 'CapsLock', 'NumLock', 'OS']);
  function modsOf(event) {
    return (event.shiftKey ? 's' : '') + (event.ctrlKey ? 'c' : '') + (event.altKey ? 'a' : '') +
           (event.metaKey ? 'm' : '');
  }

  function onKeyDown(event) {
    if (event.isComposing || MODIFIERS.has(event.key) || copiesSelection(event)) return;
    // A phone's on-screen keyboard names no key; its characters come as input.
    if (event.key === 'Unidentified' && event.target === typing) return;
    // Every other key is the program's while the screen has the focus: F1
    // help, F3 and Ctrl+F find, F5 and Ctrl+R reload, F7, F10, Ctrl+U ...
    event.preventDefault();
    event.stopPropagation();
    queueKey(event.key, event.code, modsOf(event));
  }
  screen.addEventListener('keydown', onKeyDown);

  // Phones and tablets show their keyboard only for a text field: the Keyboard
  // button focuses one, whose keys and typed characters go to the program.
  const typing = document.getElementById('typing');
  typing.addEventListener('keydown', onKeyDown);
  typing.addEventListener('input', (event) => {
    if (event.inputType === 'deleteContentBackward') queueKey('Backspace', 'Backspace', '');
    for (const character of typing.value) queueKey(character, '', '');
    typing.value = '';
  });
  document.getElementById('keyboard').addEventListener('click', () => typing.focus());

  // Alt and F10 released would open the browser's menu.
  screen.addEventListener('keyup', (event) => {
    if (event.key === 'Alt' || event.key === 'F10') event.preventDefault();
  });
  screen.addEventListener('mousedown', () => screen.focus());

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
      const shifted = shift.getAttribute('aria-pressed') === 'true';
      shift.setAttribute('aria-pressed', 'false');
      const key = button.dataset.key;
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
  screen.focus();
})();
