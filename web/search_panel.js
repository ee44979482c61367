// The word search beside the screen. It answers both ways through the
// program's own command line: a number gives its spellings (`--words`, best
// first, 20 at a time up to the command line's 10,000), a word gives the
// number it dials (`--number`). The word lists come packed (a gzip'd tar) once
// and are unpacked where the command line's search reads them. A search is
// kept in the page's address as #TEXT (and &keypad=classic), so a link such
// as #1-800-356-9377 opens the page with that search done.
// It reaches the program through keylex.whenReady (page.js), so it must be
// loaded after page.js.
'use strict';

(function () {
  const PAGE = 20;         // spellings shown at first, and added by "20 more"
  const MOST = 10000;      // the most --words --max gives
  const WORD_LISTS = 'words.tar.gz';

  const $ = (id) => document.getElementById(id);
  const field = $('search-number');
  const keypad = $('search-keypad');
  const offensive = $('search-offensive');
  const results = $('search-results');
  const summary = $('search-summary');
  const problem = $('search-problem');
  const loadProblem = $('search-load-text');
  const retry = $('search-retry');
  const moreRow = $('search-more-row');
  const copied = $('search-copied');

  // The options the form passes to the command line, each from its control,
  // for the way the search goes ('words' or 'number'): a new option is one
  // more line here, and its control in the panel's markup.
  const OPTIONS = [
    () => ['--keypad', keypad.value],
    (way) => (way === 'words' && offensive.checked ? ['--offensive'] : []),
  ];

  let module = null;
  const wordData = { packedBytes: 0, unpackedBytes: 0, files: 0, ready: false, failure: '' };

  // A load that failed, with what to tell the user.
  class LoadFailure extends Error {}

  async function loadWordLists() {
    let response;
    try {
      response = await fetch(WORD_LISTS);
    } catch {
      throw new LoadFailure('the server could not be reached (no connection, or it dropped).');
    }
    if (!response.ok) {
      throw new LoadFailure(`the server answered ${response.status}${response.statusText ? ' ' +
        response.statusText : ''} for ${WORD_LISTS}.`);
    }
    let packed;
    try {
      packed = await response.arrayBuffer();
    } catch {
      throw new LoadFailure('the download broke off before it was complete.');
    }
    let tar;
    try {
      const stream = new Blob([packed]).stream().pipeThrough(new DecompressionStream('gzip'));
      tar = new Uint8Array(await new Response(stream).arrayBuffer());
    } catch {
      throw new LoadFailure(`${WORD_LISTS} arrived damaged: it could not be unpacked.`);
    }
    const text = (from, length) => {
      let end = from;
      while (end < from + length && tar[end] !== 0) ++end;
      return new TextDecoder().decode(tar.subarray(from, end));
    };
    module.FS.mkdirTree('/dict/scowl');
    let files = 0;
    let unpacked = 0;
    for (let at = 0; at + 512 <= tar.length;) {
      const name = text(at, 100);
      if (name === '') break;
      const size = parseInt(text(at + 124, 12).trim(), 8);
      if (!(size >= 0) || at + 512 + size > tar.length) {
        throw new LoadFailure(`${WORD_LISTS} arrived damaged: a list in it is cut short.`);
      }
      const type = String.fromCharCode(tar[at + 156]);
      if ((type === '0' || type === '\0') && /^scowl\/[a-z-]+\.\d+$/.test(name)) {
        module.FS.writeFile('/dict/' + name, tar.subarray(at + 512, at + 512 + size));
        ++files;
        unpacked += size;
      }
      at += 512 + Math.ceil(size / 512) * 512;
    }
    if (files === 0) throw new LoadFailure(`${WORD_LISTS} holds no word list.`);
    Object.assign(wordData, { packedBytes: packed.byteLength, unpackedBytes: unpacked, files, ready: true });
    const kb = (n) => Math.round(n / 1024).toLocaleString('en') + ' KB';
    $('search-data').textContent =
      'Word lists: ' + kb(wordData.packedBytes) + ' downloaded once (' +
      kb(wordData.unpackedBytes) + ' unpacked, ' + wordData.files + ' lists).';
  }

  function load() {
    wordData.failure = '';
    retry.hidden = true;
    loadProblem.textContent = '';
    $('search-data').textContent = 'Loading the word lists…';
    return loadWordLists().then(() => {
      if (pending !== null) show(pending);
    }, (error) => {
      // Anything but a failure named above is a fault of the page itself.
      const reason = error instanceof LoadFailure ? error.message : 'the page failed unpacking them.';
      wordData.failure = reason;
      $('search-data').textContent = 'The word lists are not loaded: numbers cannot be spelled until they are.';
      loadProblem.textContent = 'The word lists could not be loaded: ' + reason +
        ' Check the connection, then try again.';
      retry.hidden = false;
      if (!(error instanceof LoadFailure)) throw error;
    });
  }
  retry.addEventListener('click', () => { load(); });

  // Runs the command line on `args` (strings) and gives its exit status and
  // what it wrote to standard output and standard error. The program's
  // functions are called directly: ccall would hand back a promise while the
  // program sleeps in a key wait, though the command itself never sleeps.
  function runCommand(args) {
    const pointers = args.map((arg) => {
      const size = arg.length * 4 + 1;
      const pointer = module._malloc(size);
      module.stringToUTF8(arg, pointer, size);
      return pointer;
    });
    const list = module._malloc(4 * Math.max(pointers.length, 1));
    pointers.forEach((pointer, i) => module.setValue(list + 4 * i, pointer, 'i32'));
    try {
      const status = module._keylex_command(pointers.length, list);
      return {
        status,
        output: module.UTF8ToString(module._keylex_command_output()),
        errors: module.UTF8ToString(module._keylex_command_errors()),
      };
    } finally {
      pointers.forEach((pointer) => module._free(pointer));
      module._free(list);
    }
  }

  // A word, unless it has no letter but an extension's (x12, ext. 12): the
  // number it dials; otherwise the spellings of the number.
  function wayOf(text) {
    return /[a-z]/i.test(text.replace(/\s*(x|ext\.?)\s*\d+\s*$/i, '')) ? 'number' : 'words';
  }

  // One search: the lines of its answer (at most `count` of them for
  // spellings, and whether there are more), or the command line's message.
  function search(text, count) {
    const way = wayOf(text);
    const options = OPTIONS.flatMap((option) => option(way));
    const ask = Math.min(count + 1, MOST);
    const args = way === 'words'
      ? ['--words', ...options, '--max', String(ask), '--', text]
      : ['--number', ...options, '--', text];
    const { output, errors } = runCommand(args);
    // The command line's messages: the reason is shown, the pointer to
    // --help is not.
    const messages = errors.split('\n').filter((line) => line.startsWith('keylexicons: '))
      .map((line) => line.slice('keylexicons: '.length));
    const lines = output.split('\n').filter((line) => line !== '');
    return { way, lines: lines.slice(0, count), more: lines.length > count, problem: messages.join(' ') };
  }

  // What is shown: the text searched for, and how many spellings.
  let current = null;
  let pending = null;

  function item(line) {
    const li = document.createElement('li');
    const text = document.createElement('span');
    text.className = 'answer';
    text.textContent = line;
    const copy = document.createElement('button');
    copy.type = 'button';
    copy.className = 'copy';
    copy.textContent = 'Copy';
    copy.setAttribute('aria-label', 'Copy ' + line);
    copy.addEventListener('click', () => copyText(line, copy));
    li.append(text, ' ', copy);
    return li;
  }

  // Shows the answer for `query` ({ text, count }): keeps the items already
  // shown when only the count grew, so that "20 more" leaves the focus and the
  // reading place where they were.
  function show(query) {
    if (wayOf(query.text) === 'words' && !wordData.ready) {
      pending = query;
      summary.textContent = wordData.failure === '' ? 'Waiting for the word lists…'
        : 'Spellings need the word lists, which are not loaded: try again above.';
      results.replaceChildren();
      moreRow.hidden = true;
      return;
    }
    pending = null;
    const answer = search(query.text, query.count);
    const growing = current !== null && current.text === query.text && current.keypad === keypad.value &&
                    query.count > current.count && answer.problem === '';
    if (!growing) results.replaceChildren();
    for (let i = results.children.length; i < answer.lines.length; ++i) results.appendChild(item(answer.lines[i]));
    current = { text: query.text, keypad: keypad.value, count: query.count };
    problem.textContent = answer.problem;
    moreRow.hidden = !answer.more;
    copied.textContent = '';
    const n = answer.lines.length;
    if (answer.problem !== '') {
      summary.textContent = '';
    } else if (answer.way === 'number') {
      summary.textContent = `${query.text} dials ${answer.lines.join(' ')}:`;
    } else if (n === 0) {
      summary.textContent = `No spellings of ${query.text}: no word in the lists fits its digits.`;
    } else {
      // Said whole to a screen reader: how many, and the best.
      summary.textContent = `${n === 1 ? 'The spelling' : `${n.toLocaleString('en')} spellings`} of ` +
        `${query.text}, best first (${answer.lines[0]})${answer.more ? '; there are more' :
          n === MOST ? ' (the most the search gives)' : ''}:`;
    }
  }

  // The address of a search, and back.
  function hashOf(text) {
    return '#' + encodeURIComponent(text).replace(/%20/g, '+') +
      (keypad.value === 'e161' ? '' : '&keypad=' + keypad.value);
  }
  function fromHash(hash) {
    const [first, ...rest] = hash.replace(/^#/, '').split('&');
    let text;
    try {
      text = decodeURIComponent(first.replace(/\+/g, ' '));
    } catch {
      text = first;
    }
    const settings = new URLSearchParams(rest.join('&'));
    return { text: text.trim(), keypad: settings.get('keypad') };
  }
  function searchFromHash() {
    const { text, keypad: pad } = fromHash(location.hash);
    if (text === '') return;
    field.value = text;
    if (pad !== null && [...keypad.options].some((option) => option.value === pad)) keypad.value = pad;
    show({ text, count: PAGE });
  }

  $('search-form').addEventListener('submit', (event) => {
    event.preventDefault();
    if (module === null) return;
    const text = field.value.trim();
    if (text === '') return;
    history.replaceState(null, '', hashOf(text));
    show({ text, count: PAGE });
  });
  const showMore = (count) => {
    if (current === null) return;
    show({ text: current.text, count });
    if (moreRow.hidden) results.lastElementChild?.querySelector('button')?.focus();
  };
  $('search-more').addEventListener('click', () => showMore(current.count + PAGE));
  $('search-all').addEventListener('click', () => showMore(MOST));
  window.addEventListener('hashchange', () => { if (module !== null) searchFromHash(); });

  // Copies through the Clipboard API where the page may (a secure page with
  // the user's permission), else through a selected hidden field.
  async function copyText(text, button) {
    let done = false;
    try {
      await navigator.clipboard.writeText(text);
      done = true;
    } catch {
      const area = document.createElement('textarea');
      area.value = text;
      area.setAttribute('readonly', '');
      area.style.position = 'fixed';
      area.style.opacity = '0';
      document.body.appendChild(area);
      area.select();
      try {
        done = document.execCommand('copy');
      } catch {
        done = false;
      }
      area.remove();
      button.focus();
    }
    copied.textContent = done ? `Copied ${text}.` : `${text} could not be copied: select it and copy it.`;
    if (done) {
      button.textContent = 'Copied';
      setTimeout(() => { button.textContent = 'Copy'; }, 1500);
    }
  }

  window.keylex.wordData = wordData;
  window.keylex.whenReady((ready) => {
    module = ready;
    $('search-go').disabled = false;
    load();
    searchFromHash();
  });
})();
