// The browser's half of the web host (browser.h): the key, pointer and file queues,
// yielding to the browser until a deadline or an event, the canvas, and the
// page's audio context. The page (web/page.js) hands the module its canvas
// and its `page` object, which owns the audio context and hears of every
// frame and speaker change.
mergeInto(LibraryManager.library, {
  $web__postset: 'web.attach();',
  $web: {
    keys: [],
    pointers: [],
    files: [],
    touch: null,    // the touch in progress: {id, x, y, swiped, steps, held, timer}
    wheelPixels: 0, // a wheel's turn not yet a whole step
    resume: null,   // ends the wait in progress
    timer: 0,
    context2d: null,
    viewContext: null,
    sources: [],    // the sounds handed to the context, with their ends: [node, seconds]

    // Key events go to the program unless they are meant for the page's own
    // controls; browser shortcuts (with Ctrl, Alt or Meta) and the function
    // keys keep working.
    onKey: function(event) {
      var target = event.target;
      if (event.isComposing || (target.closest && target.closest('button, input, a, select, textarea')))
        return;
      // F11 and Alt+Enter switch fullscreen, as on the desktop; the program
      // never sees them. F11 is the browser's own.
      if (event.code === 'F11')
        return;
      if (event.altKey && event.key === 'Enter') {
        event.preventDefault();
        if (!event.repeat)
          Module['page'].setFullscreen(!document.fullscreenElement);
        return;
      }
      web.keys.push({
        code: event.code,
        key: event.key,
        mods: (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
              (event.getModifierState && event.getModifierState('NumLock') ? 8 : 0),
      });
      if (!event.ctrlKey && !event.altKey && !event.metaKey && !/^F\d+$/.test(event.code))
        event.preventDefault();
      web.nudge();
    },

    // Pointer events on the canvas, at their point on its CSS box. The
    // mouse's buttons and wheel go as they are. A touch is a tap (a click of
    // the primary button when the finger is lifted), a vertical swipe (a
    // wheel step for each row of the text screen it passes) or a long press
    // (the secondary button).
    point: function(kind, button, event, wheel) {
      var box = Module['canvas'].getBoundingClientRect();
      web.pointers.push({kind: kind, button: button, wheel: wheel || 0,
                         x: event.clientX - box.left, y: event.clientY - box.top,
                         width: box.width, height: box.height});
      web.nudge();
    },
    buttonOf: {0: 0, 2: 1, 1: 2},
    LongPressMs: 500,
    SwipeStartPx: 10,
    onPointerDown: function(event) {
      if (event.pointerType === 'mouse') {
        if (event.button in web.buttonOf)
          web.point(0, web.buttonOf[event.button], event);
        return;
      }
      event.preventDefault();
      if (web.touch)
        return;  // one finger at a time
      var touch = {id: event.pointerId, x: event.clientX, y: event.clientY, start: event,
                   swiped: false, steps: 0, held: false};
      touch.timer = setTimeout(function() {
        touch.held = true;
        web.point(0, 1, touch.start);
      }, web.LongPressMs);
      web.touch = touch;
    },
    onPointerMove: function(event) {
      var touch = web.touch;
      if (!touch || event.pointerId !== touch.id || touch.held)
        return;
      var dy = event.clientY - touch.y;
      if (!touch.swiped && Math.hypot(event.clientX - touch.x, dy) < web.SwipeStartPx)
        return;
      touch.swiped = true;
      clearTimeout(touch.timer);
      // The finger drags the list: up brings the entries below into view.
      var row = Module['canvas'].getBoundingClientRect().height / 25;
      var steps = Math.trunc(-dy / row);
      if (steps !== touch.steps) {
        web.point(2, 0, touch.start, steps - touch.steps);
        touch.steps = steps;
      }
    },
    onPointerUp: function(event) {
      if (event.pointerType === 'mouse') {
        if (event.button in web.buttonOf)
          web.point(1, web.buttonOf[event.button], event);
        return;
      }
      var touch = web.touch;
      if (!touch || event.pointerId !== touch.id)
        return;
      clearTimeout(touch.timer);
      web.touch = null;
      if (event.type === 'pointercancel')
        return;
      if (touch.held) {
        web.point(1, 1, touch.start);
      } else if (!touch.swiped) {
        web.point(0, 0, touch.start);
        web.point(1, 0, touch.start);
      }
    },
    // A step is a wheel's notch (100 CSS pixels, or 3 lines).
    onWheel: function(event) {
      event.preventDefault();
      var perStep = event.deltaMode === 0 ? 100 : event.deltaMode === 1 ? 3 : 0.25;
      web.wheelPixels += event.deltaY;
      var steps = Math.trunc(web.wheelPixels / perStep);
      if (steps !== 0) {
        web.wheelPixels -= steps * perStep;
        web.point(2, 0, event, steps);
      }
    },
    onContextMenu: function(event) { event.preventDefault(); },

    // Ends the wait in progress from a task of its own, not from inside the
    // event that asked for it.
    nudge: function() {
      if (web.resume) {
        clearTimeout(web.timer);
        web.timer = setTimeout(web.resume, 0);
      }
    },

    pointerEvents: function() {
      return {pointerdown: web.onPointerDown, pointermove: web.onPointerMove, pointerup: web.onPointerUp,
              pointercancel: web.onPointerUp, wheel: web.onWheel, contextmenu: web.onContextMenu};
    },

    attach: function() {
      var canvas = Module['canvas'], handlers = web.pointerEvents();
      document.addEventListener('keydown', web.onKey);
      for (var type in handlers)
        canvas.addEventListener(type, handlers[type], {passive: false});
      Module['detach'] = function() {
        document.removeEventListener('keydown', web.onKey);
        for (var type in handlers)
          canvas.removeEventListener(type, handlers[type]);
      };
      Module['resized'] = web.nudge;
      // A key from the page's own buttons (Esc), or one a link types for the user.
      Module['pressKey'] = function(code, key) {
        web.keys.push({code: code, key: key, mods: 0});
        web.nudge();
      };
      Module['fileAdded'] = function(path) {
        web.files.push(path);
        web.nudge();
      };
    },

    // Puts the part of a picture that changed on a canvas sized to it; the
    // canvas's 2D context is made anew with its size.
    put: function(canvas, context, rgba, width, height, left, top, right, bottom) {
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
        context = null;
      }
      context = context || canvas.getContext('2d', {alpha: false});
      var image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height);
      context.putImageData(image, 0, 0, left, top, right - left, bottom - top);
      return context;
    },

    audio: function() {
      var page = Module['page'];
      return page && page.audio;
    },
  },

  web_now_ms: function() { return performance.now(); },

  web_wait__deps: ['$web', '$callUserCallback'],
  web_wait: function(ms) {
    Asyncify.handleSleep(function(wakeUp) {
      web.resume = function() {
        clearTimeout(web.timer);
        web.resume = null;
        callUserCallback(wakeUp);
      };
      if (ms >= 0)
        web.timer = setTimeout(web.resume, ms);
    });
  },

  web_input_waiting__deps: ['$web'],
  web_input_waiting: function() { return web.keys.length > 0 || web.pointers.length > 0 || web.files.length > 0; },

  web_take_pointer__deps: ['$web'],
  web_take_pointer: function(button, wheel, x, y, width, height) {
    var event = web.pointers.shift();
    if (!event)
      return -1;
    HEAP32[button >> 2] = event.button;
    HEAP32[wheel >> 2] = event.wheel;
    HEAPF64[x >> 3] = event.x;
    HEAPF64[y >> 3] = event.y;
    HEAPF64[width >> 3] = event.width;
    HEAPF64[height >> 3] = event.height;
    return event.kind;
  },

  web_take_key__deps: ['$web'],
  web_take_key: function(code, codeSize, key, keySize) {
    var event = web.keys.shift();
    if (!event)
      return -1;
    stringToUTF8(event.code, code, codeSize);
    stringToUTF8(event.key, key, keySize);
    return event.mods;
  },

  web_take_file__deps: ['$web'],
  web_take_file: function(path, size) {
    var name = web.files.shift();
    if (name === undefined || lengthBytesUTF8(name) >= size)
      return -1;
    stringToUTF8(name, path, size);
    return lengthBytesUTF8(name);
  },

  web_file_not_taken: function(path) { Module['page'].fileNotTaken(UTF8ToString(path)); },


  web_show__deps: ['$web'],
  web_show: function(rgba, width, height, left, top, right, bottom) {
    web.context2d = web.put(Module['canvas'], web.context2d, rgba, width, height, left, top, right, bottom);
    Module['page'].framePresented();
  },

  web_view_size: function(width, height) {
    var size = Module['page'].viewSize;
    HEAP32[width >> 2] = size[0];
    HEAP32[height >> 2] = size[1];
  },

  web_show_view__deps: ['$web'],
  web_show_view: function(rgba, width, height, left, top, right, bottom) {
    web.viewContext = web.put(Module['page'].view, web.viewContext, rgba, width, height, left, top, right, bottom);
  },

  web_say: function(words) { Module['page'].speak(UTF8ToString(words)); },

  web_presenting: function(on) { Module['page'].presenting(!!on); },

  web_set_title: function(title) {
    document.title = UTF8ToString(title);
    Module['page'].speak(document.title);
  },

  web_set_fullscreen: function(on) { Module['page'].setFullscreen(!!on); },

  web_audio_open: function(rate) { Module['page'].openAudio(rate); },

  web_audio_time__deps: ['$web'],
  web_audio_time: function() {
    var audio = web.audio();
    return audio && audio.context.state === 'running' ? audio.context.currentTime : -1;
  },

  // The page's clock less the context's, in seconds, from the context's own
  // pairing of the two (its output timestamp); NaN while it has none.
  web_audio_clock_offset__deps: ['$web'],
  web_audio_clock_offset: function() {
    var stamp = web.audio().context.getOutputTimestamp();
    return stamp.contextTime > 0 ? stamp.performanceTime / 1000 - stamp.contextTime : NaN;
  },

  // A buffer that comes too late to start on time loses its late part, and
  // the rest starts a render quantum from now: a start in the past would play
  // late and overlap the next buffer. Either way every sample keeps its time.
  web_audio_play__deps: ['$web'],
  web_audio_play: function(samples, count, rate, at) {
    var audio = web.audio(), context = audio.context;
    var now = context.currentTime + 128 / rate;
    if (at + count / rate <= now)
      return;
    var source = context.createBufferSource();
    web.sources = web.sources.filter(function(played) { return played[1] > context.currentTime; });
    web.sources.push([source, at + count / rate]);
    var buffer = context.createBuffer(1, count, rate);
    buffer.copyToChannel(HEAPF32.subarray(samples >> 2, (samples >> 2) + count), 0);
    source.buffer = buffer;
    source.connect(audio.output);
    if (at >= now) {
      source.start(at);
    } else {
      source.start(now, now - at);
      Module['page'].soundLate(now - at);
    }
  },

  web_audio_cancel__deps: ['$web'],
  web_audio_cancel: function() {
    web.sources.forEach(function(played) { played[0].stop(); });
    web.sources = [];
  },

  web_speaker_changed: function(atUs, divisor, heardAt) { Module['page'].speakerChanged(atUs, divisor, heardAt); },
});
