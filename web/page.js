// The page around the viewer: it starts the program on the canvas with the
// sample pieces and the user's own files in its working directory, keeps the
// files the user adds (in IndexedDB, across reloads), owns the audio context
// (which the browser lets sound only after a key or a click), and offers to
// start again once the program has ended.
'use strict';
(() => {
  const Directory = '/music';  // the program's working directory
  const Imports = '/imports';  // where a file of another format waits for the program to import it
  const KeptChanges = 4096;    // speaker changes the page remembers
  const KeptPhrases = 5;       // of what the screen said
  const SlowFetchMs = 500;     // a ?open= link's file is told to be on its way after this,
  const FetchLimitMs = 20000;  // and given up after this
  const NamedChars = 80;       // of a name or address in a message

  const $ = id => document.getElementById(id);
  const spoken = $('spoken');
  const screen = $('screen'), view = $('view'), stage = $('stage'), ended = $('ended'), notice = $('notice'), message = $('message');

  // What the program's host reports to, and what tests and measures read.
  const page = {
    audio: null,           // {context, output}: every sound goes through output
    module: null,          // the program while it runs
    ended: null,           // its exit status once it has ended ('aborted' after a fault)
    firstFrameMs: null,    // performance.now() of the first frame on the canvas
    view,                  // the canvas the user sees...
    viewSize: [0, 0],      // ...and its size in device pixels
    speakerChanges: [],    // {atUs, divisor, heardAt, heardMs}: machine time, timer count, context time

    // Made once the first frame is up (its device takes a while to open);
    // until then the program finds no audio and plays nothing, as before a
    // key or click.
    openAudio(rateHz) {
      whenRunning().then(() => page.makeAudio(rateHz));
    },
    makeAudio(rateHz) {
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
    // What the screen says, for a screen reader: the last few phrases.
    speak(words) {
      const line = document.createElement('p');
      line.textContent = words;
      spoken.append(line);
      while (spoken.childElementCount > KeptPhrases)
        spoken.firstElementChild.remove();
    },
    fileNotTaken(path) {
      const name = path.slice(path.lastIndexOf('/') + 1);
      say(path.startsWith(`${Imports}/`) ? `${named(name)} was not opened while the viewer was busy; open it again from the menu.`
                                          : `${named(name)} was not opened while the viewer was busy; "Load music file" lists it.`);
    },
    framePresented() {
      if (page.firstFrameMs === null) {
        page.firstFrameMs = performance.now();
        setTimeout(() => running.splice(0).forEach(work => work(page.module)), 0);
      }
    },
    setFullscreen(on) {
      if (on === (document.fullscreenElement === stage))
        return;
      const change = on ? stage.requestFullscreen() : document.exitFullscreen();
      change.catch(() => say('This browser does not allow fullscreen here.'));
    },
    // heardMs: when the change leaves the speakers, on the page's clock, as
    // the context tells the time its output reaches the device.
    // A presentation starts or ends (before its first frame, and before the
    // menu's): a recording asked for follows it.
    presenting(on) {
      video.running = on;
      if (on && video.armed)
        video.start();
      else if (!on && video.recording)
        video.recording.recorder.stop();
      video.armed = video.armed && !on;
    },
    recorded: null,        // the last video saved: {blob, ms}, ms the length of the run it holds
    speakerChanged(atUs, divisor, heardAt) {
      const stamp = page.audio.context.getOutputTimestamp();
      const heardMs = stamp.performanceTime + (heardAt - stamp.contextTime) * 1000;
      page.speakerChanges.push({atUs, divisor, heardAt, heardMs});
      if (page.speakerChanges.length > KeptChanges)
        page.speakerChanges.shift();
    },
  };
  window.klangoscope = page;

  // Work for the program once it shows its first frame: its runtime is up
  // and its menu waits.
  const running = [];
  const whenRunning = () => new Promise(resolve => {
    if (page.firstFrameMs !== null && page.module)
      resolve(page.module);
    else
      running.push(resolve);
  });

  // The view's backing store follows its size on the screen, pixel for
  // pixel: the browser's own count of device pixels where it has one that
  // agrees with the ratio (an emulated ratio leaves it at CSS pixels).
  let viewBox = null;
  function measureView() {
    if (!viewBox)
      return;
    const ratio = devicePixelRatio, rect = viewBox.contentRect;
    const sized = [rect.width, rect.height].map(v => Math.round(v * ratio));
    const box = viewBox.devicePixelContentBoxSize && viewBox.devicePixelContentBoxSize[0];
    const exact = box && Math.abs(box.inlineSize - sized[0]) <= 1 && Math.abs(box.blockSize - sized[1]) <= 1;
    page.viewSize = exact ? [box.inlineSize, box.blockSize] : sized;
    if (page.module && page.module.resized)
      page.module.resized();
  }
  new ResizeObserver(([entry]) => {
    viewBox = entry;
    measureView();
  }).observe(view, {box: 'device-pixel-content-box'});
  // A new ratio (zoom, another display) need not change the CSS size.
  (function watchRatio() {
    matchMedia(`(resolution: ${devicePixelRatio}dppx)`).addEventListener('change', () => {
      measureView();
      watchRatio();
    }, {once: true});
  })();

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

  // Save video: the presentation that runs next (or the one running at the
  // click) recorded from the picture the user sees and the sound, as a WebM
  // file offered for download when the presentation ends or is stopped.
  const saveVideo = $('save-video');
  const video = {
    armed: false,
    running: false,   // a presentation is on the screen
    recording: null,  // {recorder, sink, startMs}
    start() {
      const stream = view.captureStream(30);
      let sink = null;
      if (page.audio) {
        sink = page.audio.context.createMediaStreamDestination();
        page.audio.output.connect(sink);
        sink.stream.getAudioTracks().forEach(track => stream.addTrack(track));
      }
      const type = ['video/webm;codecs=vp9,opus', 'video/webm'].find(t => MediaRecorder.isTypeSupported(t));
      const recorder = new MediaRecorder(stream, {mimeType: type});
      const chunks = [];
      recorder.ondataavailable = event => chunks.push(event.data);
      recorder.onstop = () => video.offer(new Blob(chunks, {type: 'video/webm'}), stream);
      video.recording = {recorder, sink, startMs: performance.now()};
      recorder.start(1000);
      video.show();
    },
    offer(blob, stream) {
      const {sink, startMs} = video.recording;
      stream.getTracks().forEach(track => track.stop());
      if (sink)
        page.audio.output.disconnect(sink);
      video.recording = null;
      page.recorded = {blob, ms: performance.now() - startMs};
      const loaded = /^(.*?)(\.mus)? — Klangoscope$/i.exec(document.title);
      const link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = `${loaded ? loaded[1] : 'klangoscope'}.webm`;
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 60000);
      say(`The video is saved as ${link.download}.`);
      video.show();
    },
    show() {
      const on = video.armed || video.recording !== null;
      saveVideo.setAttribute('aria-pressed', String(on));
      saveVideo.textContent = video.recording ? 'Recording…' : 'Save video';
    },
  };
  saveVideo.hidden = !window.MediaRecorder || !view.captureStream;
  saveVideo.addEventListener('click', () => {
    if (video.recording)
      video.recording.recorder.stop();
    else if (video.running)
      video.start();
    else
      video.armed = !video.armed;
    if (video.armed)
      say('The next presentation will be saved as a video.');
    video.show();
    screen.focus();
  });

  // A message for 8 seconds, or until the next one when `lasting`.
  let messageTimer = 0;
  function say(text, lasting = false) {
    message.textContent = text;
    clearTimeout(messageTimer);
    if (!lasting)
      messageTimer = setTimeout(() => { message.textContent = ''; }, 8000);
  }

  // A name or an address as a message gives it: its start and its end.
  function named(text) {
    if (text.length <= NamedChars)
      return text;
    const end = Math.floor(NamedChars / 3);
    return `${text.slice(0, NamedChars - end - 1)}…${text.slice(-end)}`;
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
    remove(name) { return store.run('readwrite', files => files.delete(name)); },
    clear() { return store.run('readwrite', files => files.clear()); },
  };

  async function fetchBytes(url, options) {
    const response = await fetch(url, options);
    if (!response.ok)
      throw new Error(`${named(url)}: ${response.status} ${response.statusText}`);
    return new Uint8Array(await response.arrayBuffer());
  }

  async function fetchSamples() {
    const list = new TextDecoder().decode(await fetchBytes('samples/index.txt'));
    const names = list.split('\n').filter(name => name);
    return Promise.all(names.map(async name => [name, await fetchBytes(`samples/${name}`)]));
  }

  const samples = new Map();  // name -> bytes
  const own = new Map();      // name -> bytes: the user's files, kept in the store; over a sample of that name

  // The files into the program's folder, once there is one.
  function writeFiles(module) {
    for (const [name, bytes] of [...samples, ...own])
      module.FS.writeFile(`${Directory}/${name}`, bytes);
  }

  // Gathered while the program starts: its first frame needs none of them.
  async function gatherFiles() {
    try {
      for (const [name, bytes] of await fetchSamples())
        samples.set(name, bytes);
    } catch (error) {
      say(`The sample pieces could not be loaded (${error.message}).`);
    }
    try {
      for (const [name, bytes] of await store.all())
        own.set(name, bytes);
    } catch (error) {
      say('Your own files could not be read back from this browser\'s storage.');
    }
    showOwn();
    const module = page.module;
    if (module && module.folderReady)
      writeFiles(module);
  }

  // ?open=URL loads that file at start, as if it had been opened; a sample
  // of this site is not kept again as the user's own.
  async function openLinked() {
    const target = new URLSearchParams(location.search).get('open');
    if (!target)
      return;
    let url;
    try {
      url = new URL(target, location.href);
    } catch (error) {
      url = null;
    }
    if (!url || !/^https?:$/.test(url.protocol)) {
      say(`${named(target)} was not opened: only http and https links can be.`);
      return;
    }
    let name;
    try {
      name = decodeURIComponent(url.pathname.slice(url.pathname.lastIndexOf('/') + 1));
    } catch (error) {
      say(`${named(target)} was not opened: its name has a % not followed by a character's code.`);
      return;
    }
    // A fetch that takes a while is told; one with no answer is given up.
    const fetching = `Fetching ${named(target)}…`;
    const slow = setTimeout(() => say(fetching, true), SlowFetchMs);
    const limit = new AbortController();
    const timer = setTimeout(() => limit.abort(), FetchLimitMs);
    let bytes;
    try {
      bytes = await fetchBytes(url.href, {signal: limit.signal});
    } catch (error) {
      const why = limit.signal.aborted ? `no answer within ${FetchLimitMs / 1000} seconds` : error.message;
      say(`${named(target)} could not be fetched (${why}).`);
      return;
    } finally {
      clearTimeout(timer);
      clearTimeout(slow);
    }
    if (message.textContent === fetching)
      say('');
    const module = await whenRunning();
    const sample = samples.get(name);
    if (sample && url.href === new URL(`samples/${name}`, location.href).href && !own.has(name))
      module.fileAdded(`${Directory}/${name}`);
    else
      await addFiles([new File([bytes], name)]);
  }

  // #notes or #colour: the first key or tap starts that presentation. The
  // program sees neither: a key or a click would stop it at once. Of a tap
  // or click on the screen, the whole gesture is kept from it.
  function startLinkedShow(linked) {
    const show = {'#notes': ['KeyN', 'n'], '#colour': ['KeyC', 'c']}[location.hash];
    if (!show)
      return;
    const first = event => {
      window.removeEventListener('keydown', first, true);
      window.removeEventListener('pointerdown', first, true);
      if (event.type === 'keydown') {
        event.stopPropagation();
        event.preventDefault();
      } else if (event.target === screen) {
        keepGesture(event.pointerId);
        event.stopPropagation();
      }
      linked.then(() => whenRunning()).then(module => module.pressKey(...show));
    };
    window.addEventListener('keydown', first, true);
    window.addEventListener('pointerdown', first, true);
  }

  // The rest of a pointer's gesture, up to its lifting, kept from the screen.
  function keepGesture(pointerId) {
    const types = ['pointermove', 'pointerup', 'pointercancel', 'contextmenu'];
    const keep = event => {
      if (event.pointerId !== undefined && event.pointerId !== pointerId)
        return;
      event.stopPropagation();
      if (event.type === 'contextmenu')
        event.preventDefault();
      if (event.type === 'pointerup' || event.type === 'pointercancel')
        types.forEach(type => window.removeEventListener(type, keep, true));
    };
    types.forEach(type => window.addEventListener(type, keep, true));
  }

  // The program's reason for refusing a file of this name and these bytes, in
  // the words of its loader or its import; '' when it opens.
  function refusal(module, name, bytes) {
    const encoded = new TextEncoder().encode(`${name}\0`);
    const at = module._malloc(encoded.length + bytes.length);
    module.HEAPU8.set(encoded, at);
    module.HEAPU8.set(bytes, at + encoded.length);
    const reason = module.UTF8ToString(module._klangoscope_refusal(at, at + encoded.length, bytes.length));
    module._free(at);
    return reason;
  }

  // Note files are kept, by their own name in the working directory; music
  // of another format is handed to the program to import, and not kept. A
  // file the program refuses is neither kept nor handed to it.
  async function addFiles(list) {
    for (const file of list) {
      const module = page.module;
      // A name that is one, in the folder and not past it.
      if (!/^[^/\0]+$/.test(file.name) || /^\.\.?$/.test(file.name)) {
        say(`${named(file.name)} is not the name of a file to open.`);
        continue;
      }
      if (!module) {
        say(`${named(file.name)} was not opened: start Klangoscope again first.`);
        continue;
      }
      const bytes = new Uint8Array(await file.arrayBuffer());
      const reason = refusal(module, file.name, bytes);
      if (reason) {
        say(`${named(file.name)} was not opened: ${reason}.`);
        continue;
      }
      if (!/\.mus$/i.test(file.name)) {
        const path = `${Imports}/${file.name}`;
        module.FS.writeFile(path, bytes);
        module.fileAdded(path);
        continue;
      }
      own.set(file.name, bytes);
      showOwn();
      store.keep(file.name, bytes).catch(() => say(`${named(file.name)} is open, but cannot be kept for next time.`));
      const path = `${Directory}/${file.name}`;
      module.FS.writeFile(path, bytes);
      module.fileAdded(path);
    }
  }

  // The user's kept files, each with a button that removes it from the store
  // and from the program's folder (where a sample of its name comes back).
  function showOwn() {
    const list = $('own-list');
    list.replaceChildren(...[...own.keys()].sort().map(name => {
      const item = document.createElement('li');
      const remove = document.createElement('button');
      remove.type = 'button';
      remove.textContent = 'Remove';
      remove.setAttribute('aria-label', `Remove ${name}`);
      remove.addEventListener('click', () => removeOwn([name]));
      item.append(`${name} `, remove);
      return item;
    }));
    $('own').hidden = own.size === 0;
    $('own-count').textContent = String(own.size);
  }

  async function removeOwn(names) {
    try {
      await (names.length === own.size ? store.clear() : Promise.all(names.map(store.remove)));
    } catch (error) {
      say('Your files could not be removed from this browser\'s storage.');
      return;
    }
    for (const name of names) {
      own.delete(name);
      const module = page.module;
      if (!module)
        continue;
      const path = `${Directory}/${name}`;
      if (samples.has(name))
        module.FS.writeFile(path, samples.get(name));
      else
        module.FS.unlink(path);
    }
    showOwn();
    screen.focus();
  }

  function finish(status, problem) {
    if (page.ended !== null)
      return;
    page.ended = status;
    page.module.detach();
    page.module = null;
    screen.hidden = view.hidden = true;
    ended.hidden = false;
    ended.querySelector('p').textContent =
        problem ? `Klangoscope stopped after a fault: ${problem}` : 'Klangoscope has ended.';
    $('restart').focus();
  }

  // The program compiled from klangoscope.wasm (which the page preloads), once
  // for every start; begun as soon as this script runs, not when the page is
  // ready, which took a millisecond or so from the first frame.
  let program = null;
  function compiledProgram() {
    if (!program) {
      const wasm = 'klangoscope.wasm';
      program = WebAssembly.compileStreaming(fetch(wasm, {credentials: 'same-origin'}))
          // A server that does not call it application/wasm: compiled from its bytes.
          .catch(() => fetch(wasm, {credentials: 'same-origin'}).then(response => {
            if (!response.ok)
              throw new Error(`${wasm}: ${response.status} ${response.statusText}`);
            return response.arrayBuffer();
          }).then(bytes => WebAssembly.compile(bytes)));
      program.catch(() => { program = null; });  // tried afresh at the next start
    }
    return program;
  }

  function start() {
    ended.hidden = true;
    screen.hidden = view.hidden = false;
    page.ended = null;
    page.firstFrameMs = null;
    const module = {
      canvas: screen,
      page,
      preRun: [m => {
        m.FS.mkdir(Directory);
        m.FS.mkdir(Imports);
        writeFiles(m);
        m.FS.chdir(Directory);
        m.folderReady = true;
      }],
      print: text => console.log(text),
      printErr: text => console.warn(text),
      onExit: status => finish(status, null),
      onAbort: what => finish('aborted', String(what)),
      instantiateWasm(imports, receive) {
        compiledProgram().then(code => WebAssembly.instantiate(code, imports).then(instance => receive(instance, code)))
            .catch(error => finish('aborted', String(error)));
        return {};
      },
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
  $('own-clear').addEventListener('click', () => removeOwn([...own.keys()]));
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

  // The link of the loaded piece, when it is one of the samples.
  $('link').addEventListener('click', async () => {
    const loaded = /^(.*) — Klangoscope$/.exec(document.title);
    const name = loaded && loaded[1];
    screen.focus();
    if (!name || !samples.has(name) || own.has(name)) {
      say('Only a sample piece, once loaded, has a link.');
      return;
    }
    const link = new URL(`?open=samples/${encodeURIComponent(name)}`, location.href).href;
    try {
      await navigator.clipboard.writeText(link);
      say(`The link is copied: ${link}`);
    } catch (error) {
      say(`The link: ${link}`);
    }
  });

  if (location.protocol !== 'file:')
    compiledProgram();
  window.addEventListener('DOMContentLoaded', () => {
    // From a file the browser refuses the program itself, so nothing runs.
    if (location.protocol === 'file:') {
      screen.hidden = view.hidden = true;
      $('unserved').hidden = false;
      return;
    }
    // Nothing is fetched before the first frame that it does not need: the
    // samples, the user's files and the offline copy come after it.
    start();
    const gathered = whenRunning().then(() => {
      if ('serviceWorker' in navigator)
        navigator.serviceWorker.register('sw.js').catch(() => {});
      return gatherFiles();
    });
    startLinkedShow(gathered.then(openLinked));
  });
})();
