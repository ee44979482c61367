// The word search beside the screen: the word lists come packed (a gzip'd
// tar) once, are unpacked where the program's search reads them, and every
// search runs the program's own `--words`. It reaches the program through
// keylex.whenReady (page.js), so it must be loaded after page.js.
'use strict';

(function () {
  const wordData = { packedBytes: 0, unpackedBytes: 0, files: 0, ready: false };
  async function loadWordLists() {
    const packed = await (await fetch('words.tar.gz')).arrayBuffer();
    const stream = new Blob([packed]).stream().pipeThrough(new DecompressionStream('gzip'));
    const tar = new Uint8Array(await new Response(stream).arrayBuffer());
    const text = (from, length) => {
      let end = from;
      while (end < from + length && tar[end] !== 0) ++end;
      return new TextDecoder().decode(tar.subarray(from, end));
    };
    Module.FS.mkdirTree('/dict/scowl');
    for (let at = 0; at + 512 <= tar.length;) {
      const name = text(at, 100);
      if (name === '') break;
      const size = parseInt(text(at + 124, 12).trim(), 8);
      const type = String.fromCharCode(tar[at + 156]);
      if ((type === '0' || type === '\0') && /^scowl\/[a-z-]+\.\d+$/.test(name)) {
        Module.FS.writeFile('/dict/' + name, tar.subarray(at + 512, at + 512 + size));
        ++wordData.files;
        wordData.unpackedBytes += size;
      }
      at += 512 + Math.ceil(size / 512) * 512;
    }
    wordData.packedBytes = packed.byteLength;
    wordData.ready = true;
    const kb = (n) => Math.round(n / 1024).toLocaleString('en') + ' KB';
    document.getElementById('search-data').textContent =
      'Word lists: ' + kb(wordData.packedBytes) + ' downloaded once (' +
      kb(wordData.unpackedBytes) + ' unpacked, ' + wordData.files + ' lists).';
    document.getElementById('search-go').disabled = false;
  }

  // The program's keylex_search, called directly: ccall would hand back a
  // promise while the program sleeps in a key wait, though the search itself
  // never sleeps.
  function search(number, keypad, max) {
    const strings = [number, keypad].map((text) => {
      const size = text.length * 4 + 1;
      const pointer = Module._malloc(size);
      Module.stringToUTF8(text, pointer, size);
      return pointer;
    });
    try {
      return Module.UTF8ToString(Module._keylex_search(strings[0], strings[1], max));
    } finally {
      strings.forEach((pointer) => Module._free(pointer));
    }
  }

  document.getElementById('search-form').addEventListener('submit', (event) => {
    event.preventDefault();
    if (!wordData.ready) return;
    const number = document.getElementById('search-number').value;
    const keypad = document.getElementById('search-keypad').value;
    const answer = search(number, keypad, 20);
    const list = document.getElementById('search-results');
    list.replaceChildren();
    const problem = document.getElementById('search-problem');
    problem.textContent = '';
    for (const line of answer.split('\n')) {
      // The command line's messages: the reason is shown, the pointer to
      // --help is not.
      if (line === '' || line.startsWith("Try 'keylexicons --help'")) continue;
      if (line.startsWith('keylexicons: ')) {
        problem.textContent = line.slice('keylexicons: '.length);
        continue;
      }
      const item = document.createElement('li');
      item.textContent = line;
      list.appendChild(item);
    }
  });

  window.keylex.wordData = wordData;
  window.keylex.whenReady(() => {
    loadWordLists().catch((error) => {
      document.getElementById('search-data').textContent = 'The word lists could not be loaded: ' + error;
    });
  });
})();
