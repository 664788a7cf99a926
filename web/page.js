// The page around the viewer: it starts the program on the canvas with the
// sample pieces and the user's own files in its working directory, keeps the
// files the user adds (in IndexedDB, across reloads), owns the audio context
// (which the browser lets sound only after a key or a click), and offers to
// start again once the program has ended.
'use strict';
(() => {
  const Directory = '/music';  // the program's working directory
  const KeptChanges = 4096;    // speaker changes the page remembers

  const $ = id => document.getElementById(id);
  const screen = $('screen'), stage = $('stage'), ended = $('ended'), notice = $('notice'), message = $('message');

  // What the program's host reports to, and what tests and measures read.
  const page = {
    audio: null,           // {context, output}: every sound goes through output
    module: null,          // the program while it runs
    ended: null,           // its exit status once it has ended ('aborted' after a fault)
    firstFrameMs: null,    // performance.now() of the first frame on the canvas
    speakerChanges: [],    // {atUs, divisor, heardAt, heardMs}: machine time, timer count, context time

    openAudio(rateHz) {
      if (page.audio || !window.AudioContext)
        return;
      // The smallest output latency the device allows: a key's tone is heard
      // as soon as the sound of the machine can be.
      const context = new AudioContext({sampleRate: rateHz, latencyHint: 0});
      const output = context.createGain();
      output.connect(context.destination);
      page.audio = {context, output};
      context.addEventListener('statechange', showSoundState);
      showSoundState();
    },
    lateMs: 0,             // sound left out because it came too late to play
    soundLate(seconds) {
      page.lateMs += seconds * 1000;
    },
    framePresented() {
      if (page.firstFrameMs === null)
        page.firstFrameMs = performance.now();
    },
    setFullscreen(on) {
      if (on === (document.fullscreenElement === stage))
        return;
      const change = on ? stage.requestFullscreen() : document.exitFullscreen();
      change.catch(() => say('This browser does not allow fullscreen here.'));
    },
    // heardMs: when the change leaves the speakers, on the page's clock, as
    // the context tells the time its output reaches the device.
    speakerChanged(atUs, divisor, heardAt) {
      const stamp = page.audio.context.getOutputTimestamp();
      const heardMs = stamp.performanceTime + (heardAt - stamp.contextTime) * 1000;
      page.speakerChanges.push({atUs, divisor, heardAt, heardMs});
      if (page.speakerChanges.length > KeptChanges)
        page.speakerChanges.shift();
    },
  };
  window.klangoscope = page;

  function showSoundState() {
    notice.hidden = !page.audio || page.audio.context.state === 'running';
  }

  // The first key, click or tap lets the audio context run (a touch lets the
  // page sound only once the finger is lifted).
  for (const type of ['keydown', 'pointerdown', 'pointerup', 'touchend'])
    window.addEventListener(type, () => {
      if (page.audio && page.audio.context.state === 'suspended')
        page.audio.context.resume();
    }, true);

  let messageTimer = 0;
  function say(text) {
    message.textContent = text;
    clearTimeout(messageTimer);
    messageTimer = setTimeout(() => { message.textContent = ''; }, 8000);
  }

  // The user's files, by name, kept in IndexedDB.
  const store = {
    open() {
      return new Promise((resolve, reject) => {
        const request = indexedDB.open('klangoscope', 1);
        request.onupgradeneeded = () => request.result.createObjectStore('files');
        request.onsuccess = () => resolve(request.result);
        request.onerror = () => reject(request.error);
      });
    },
    async run(mode, work) {
      const db = await store.open();
      return new Promise((resolve, reject) => {
        const transaction = db.transaction('files', mode);
        const result = work(transaction.objectStore('files'));
        transaction.oncomplete = () => { db.close(); resolve(result.result); };
        transaction.onerror = transaction.onabort = () => { db.close(); reject(transaction.error); };
      });
    },
    async all() {
      const names = await store.run('readonly', files => files.getAllKeys());
      const contents = await store.run('readonly', files => files.getAll());
      return names.map((name, i) => [name, new Uint8Array(contents[i])]);
    },
    keep(name, bytes) { return store.run('readwrite', files => files.put(bytes, name)); },
  };

  async function fetchBytes(url) {
    const response = await fetch(url);
    if (!response.ok)
      throw new Error(`${url}: ${response.status} ${response.statusText}`);
    return new Uint8Array(await response.arrayBuffer());
  }

  async function fetchSamples() {
    const list = new TextDecoder().decode(await fetchBytes('samples/index.txt'));
    const names = list.split('\n').filter(name => name);
    return Promise.all(names.map(async name => [name, await fetchBytes(`samples/${name}`)]));
  }

  const files = new Map();  // name -> bytes: the samples, then the user's files over them

  async function gatherFiles() {
    try {
      for (const [name, bytes] of await fetchSamples())
        files.set(name, bytes);
    } catch (error) {
      say(`The sample pieces could not be loaded (${error.message}).`);
    }
    try {
      for (const [name, bytes] of await store.all())
        files.set(name, bytes);
    } catch (error) {
      say('Your own files could not be read back from this browser\'s storage.');
    }
  }

  // Only note files are taken, by their own name in the working directory.
  async function addFiles(list) {
    for (const file of list) {
      if (!/^[^/\0]+\.mus$/i.test(file.name)) {
        say(`${file.name} is not a .MUS note file.`);
        continue;
      }
      const bytes = new Uint8Array(await file.arrayBuffer());
      files.set(file.name, bytes);
      store.keep(file.name, bytes).catch(() => say(`${file.name} is open, but cannot be kept for next time.`));
      const module = page.module;
      if (module && module.fileAdded) {
        const path = `${Directory}/${file.name}`;
        module.FS.writeFile(path, bytes);
        module.fileAdded(path);
      }
    }
  }

  function finish(status, problem) {
    if (page.ended !== null)
      return;
    page.ended = status;
    page.module.detach();
    page.module = null;
    screen.hidden = true;
    ended.hidden = false;
    ended.querySelector('p').textContent =
        problem ? `Klangoscope stopped after a fault: ${problem}` : 'Klangoscope has ended.';
    $('restart').focus();
  }

  function start() {
    ended.hidden = true;
    screen.hidden = false;
    page.ended = null;
    page.firstFrameMs = null;
    const module = {
      canvas: screen,
      page,
      preRun: [m => {
        m.FS.mkdir(Directory);
        for (const [name, bytes] of files)
          m.FS.writeFile(`${Directory}/${name}`, bytes);
        m.FS.chdir(Directory);
      }],
      print: text => console.log(text),
      printErr: text => console.warn(text),
      onExit: status => finish(status, null),
      onAbort: what => finish('aborted', String(what)),
    };
    page.module = module;
    Klangoscope(module);
    screen.focus();
  }

  $('open').addEventListener('click', () => $('open-file').click());
  $('open-file').addEventListener('change', async event => {
    await addFiles(event.target.files);
    event.target.value = '';
    screen.focus();
  });
  $('fullscreen').addEventListener('click', () => {
    page.setFullscreen(true);
    screen.focus();
  });
  // Escape for those with no keyboard: every pop-up and list can be left by touch.
  $('escape').addEventListener('click', () => {
    if (page.module && page.module.pressKey)
      page.module.pressKey('Escape', 'Escape');
    screen.focus();
  });
  // Start again only for a click that began on it: the finger whose long
  // press ended the program may be lifted over it.
  let restartPressed = false;
  $('restart').addEventListener('pointerdown', () => { restartPressed = true; });
  $('restart').addEventListener('click', event => {
    if (restartPressed || event.detail === 0)
      start();
    restartPressed = false;
  });
  stage.addEventListener('dragover', event => {
    event.preventDefault();
    stage.classList.add('dropping');
  });
  stage.addEventListener('dragleave', () => stage.classList.remove('dropping'));
  stage.addEventListener('drop', event => {
    event.preventDefault();
    stage.classList.remove('dropping');
    addFiles(event.dataTransfer.files);
  });

  window.addEventListener('DOMContentLoaded', async () => {
    await gatherFiles();
    start();
  });
})();
