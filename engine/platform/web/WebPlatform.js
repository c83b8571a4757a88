// The page's side of WebPlatform (linked with --js-library): what C++ cannot reach directly.
mergeInto(LibraryManager.library, {
  // The back button steps the history, so one entry of our own is kept to step back from;
  // sound is resumed on a gesture; the saves are synced when the page is hidden.
  // SDL's inline JavaScript calls the first two, which the linker cannot see.
  tapstride_web_install__deps: ['$autoResumeAudioContext', '$dynCall', '$tapstrideResumeOnGesture'],
  tapstride_web_install: function() {
    history.pushState({tapstride: 1}, '');
    window.addEventListener('popstate', function() {
      if (Module['tapstrideLeaving']) return history.back();  // on past the page's own entry
      history.pushState({tapstride: 1}, '');
      Module['_tapstride_back']();
    });
    tapstrideResumeOnGesture();
    document.addEventListener('visibilitychange', function() {
      if (document.visibilityState === 'hidden') Module['_tapstride_sync_saves']();
    });
    window.addEventListener('pagehide', function() { Module['_tapstride_sync_saves'](); });
  },
  // The page hidden (another tab, the phone's home screen) or the window out of focus: the
  // game goes to the background; shown and in focus again, it comes back.
  tapstride_web_watch_focus: function() {
    var report = function(away) { Module['_tapstride_in_background'](away ? 1 : 0); };
    var hidden = function() { return document.visibilityState === 'hidden'; };
    document.addEventListener('visibilitychange', function() { report(hidden()); });
    window.addEventListener('blur', function() { report(true); });
    window.addEventListener('focus', function() { report(hidden()); });
  },
  // The player left: back from our own entry, and the popstate handler goes back once more.
  tapstride_web_leave: function() {
    Module['tapstrideLeaving'] = true;
    history.back();
  },
  // SDL's direct EGL calls name this one, which the browser's EGL lacks; SDL never needs an
  // offscreen surface here, and EGL_NO_SURFACE is its answer when there is none.
  eglCreatePbufferSurface: function() { return 0; },
  // Marks for the page and its tests: when the first frame was drawn, and how the run ended.
  tapstride_web_first_frame: function() { Module['tapstrideFirstFrame'] = performance.now(); },
  // A run that ends before drawing anything says so where the loading bar was.
  tapstride_web_ended: function(code) {
    Module['tapstrideExit'] = code;
    var loading = document.getElementById('loading'), status = document.getElementById('status');
    if (code !== 0 && !Module['tapstrideFirstFrame'] && loading && status) {
      status.textContent = 'Tapstride could not start (exit code ' + code + ').';
      loading.style.display = '';
    }
  },
  // The game's frames: how many were drawn, and the last one's length (from the one before).
  tapstride_web_frame: function() {
    var f = Module['tapstrideFrameTimes'] = Module['tapstrideFrameTimes'] || {count: 0, at: 0, lastMs: 0};
    var now = performance.now();
    if (f.count > 0) f.lastMs = now - f.at;
    f.at = now;
    f.count++;
    if (!Module['tapstrideFrames'])
      Module['tapstrideFrames'] = function() { return {count: f.count, lastMs: f.lastMs}; };
  },
  tapstride_web_can_vibrate: function() { return typeof navigator.vibrate === 'function' ? 1 : 0; },
  // False when the browser would not (no tap on the page yet, or vibration is off).
  tapstride_web_vibrate: function(ms) { return navigator.vibrate(ms) ? 1 : 0; },
  // A new tab with no way back to this page. Opened without 'noopener', which would make the
  // answer null whether or not the tab opened; the way back is cut on the new tab instead. Null
  // is a blocked popup.
  tapstride_web_open: function(url) {
    var tab = window.open(UTF8ToString(url), '_blank');
    if (!tab) return 0;
    try {
      tab.opener = null;
    } catch (e) {
      // A tab that already left for another origin has no opener to cut.
    }
    return 1;
  },
  // One sync at a time; a request while one runs makes one more after it.
  tapstride_web_sync: function() {
    var s = Module['tapstrideSync'] = Module['tapstrideSync'] || {busy: false, again: false, synced: 0};
    if (s.busy) {
      s.again = true;
      return;
    }
    var run = function() {
      s.busy = true;
      s.again = false;
      FS.syncfs(false, function(err) {
        if (err) console.error('tapstride: saves not synced: ' + err);
        s.busy = false;
        s.synced++;
        if (s.again) run();
      });
    };
    run();
  },

  // Sound. The audio context is made (suspended, until a gesture) with the first frame; the
  // worklet's module is loaded from the player below. The game posts interleaved stereo blocks
  // at its own rate; the worklet reports every few quanta how many frames it has played, and
  // what the game posted less that is what it holds.
  $tapstrideAudio: {context: null, node: null, posted: 0, played: 0, received: 0, heard: 0, starved: 0},
  // The gestures that may start sound; resume() outside one would only be refused.
  $tapstrideResumeOnGesture__deps: ['$tapstrideAudio'],
  $tapstrideResumeOnGesture: function() {
    var resume = function() {
      var context = tapstrideAudio.context;
      if (!context || context.state === 'running' || context.state === 'closed') return;
      if (navigator.userActivation && !navigator.userActivation.isActive) return;
      context.resume().catch(function() {});
    };
    ['touchend', 'mouseup', 'mousedown', 'keydown', 'keyup', 'pointerup'].forEach(function(name) {
      document.addEventListener(name, resume, true);
    });
  },
  // The worklet's code, run in its own scope (it reaches nothing of this page): a queue of
  // blocks played in order, read at the game's rate with a linear step to the context's; when
  // the queue is empty it plays silence. Blocks that are not stereo floats within full scale
  // are refused or silenced; more than a second in hand drops the oldest blocks.
  $tapstrideWorkletPlayer: function() {
    class TapstridePlayer extends AudioWorkletProcessor {
      constructor(options) {
        super();
        this.step = options.processorOptions.rate / sampleRate;  // game frames per output frame
        this.limit = options.processorOptions.rate;  // one second
        this.blocks = [];
        this.at = 0;  // next frame of blocks[0]
        this.held = 0;
        this.last = [0, 0];
        this.next = [0, 0];
        this.part = 0;
        this.played = 0; this.received = 0; this.heard = 0; this.starved = 0; this.quanta = 0;
        this.port.onmessage = (e) => this.take(e.data);
      }
      take(block) {
        if (!(block instanceof Float32Array) || block.length < 2 || block.length > 65536 || block.length % 2) return;
        this.received++;
        let loudest = 0;
        for (let i = 0; i < block.length; i++) {
          if (!(Math.abs(block[i]) <= 1)) block[i] = 0;  // NaN or beyond full scale: never played
          loudest = Math.max(loudest, Math.abs(block[i]));
        }
        if (loudest > 1e-4) this.heard++;
        this.blocks.push(block);
        this.held += block.length / 2;
        while (this.held > this.limit && this.blocks.length > 1) {
          const dropped = (this.blocks[0].length - 2 * this.at) / 2;
          this.held -= dropped;
          this.played += dropped;  // gone all the same: what the game counts as held stays true
          this.blocks.shift();
          this.at = 0;
        }
      }
      // The next frame into this.next: from the queue, else silence.
      pull() {
        this.last[0] = this.next[0];
        this.last[1] = this.next[1];
        const block = this.blocks[0];
        if (!block) {
          this.next[0] = this.next[1] = 0;
          this.starved++;
          return;
        }
        this.next[0] = block[2 * this.at];
        this.next[1] = block[2 * this.at + 1];
        this.played++;
        this.held--;
        if (++this.at * 2 >= block.length) {
          this.blocks.shift();
          this.at = 0;
        }
      }
      process(inputs, outputs) {
        const out = outputs[0], left = out[0], right = out[1] || out[0];
        for (let i = 0; i < left.length; i++) {
          this.part += this.step;
          while (this.part >= 1) {
            this.part -= 1;
            this.pull();
          }
          left[i] = this.last[0] + (this.next[0] - this.last[0]) * this.part;
          right[i] = this.last[1] + (this.next[1] - this.last[1]) * this.part;
        }
        if (++this.quanta % 4 === 0)
          this.port.postMessage({played: this.played, received: this.received, heard: this.heard, starved: this.starved});
        return true;
      }
    }
    registerProcessor('tapstride-player', TapstridePlayer);
  },
  // 1 when an audio context could be made; the worklet is ready some time later.
  tapstride_audio_open__deps: ['$tapstrideAudio', '$tapstrideWorkletPlayer'],
  tapstride_audio_open: function(rate) {
    var a = tapstrideAudio, Context = window.AudioContext || window.webkitAudioContext;
    Module['tapstrideAudio'] = function() {
      return {state: a.context ? a.context.state : 'none', ready: !!a.node, posted: a.posted, played: a.played,
              received: a.received, heard: a.heard, starved: a.starved};
    };
    if (!Context || typeof AudioWorkletNode === 'undefined') return 0;
    try {
      a.context = new Context({sampleRate: rate, latencyHint: 'interactive'});
    } catch (e) {
      try { a.context = new Context({latencyHint: 'interactive'}); } catch (e2) { return 0; }
    }
    var url = URL.createObjectURL(new Blob(['(' + tapstrideWorkletPlayer.toString() + ')();'],
                                           {type: 'application/javascript'}));
    a.context.audioWorklet.addModule(url).then(function() {
      URL.revokeObjectURL(url);
      var node = new AudioWorkletNode(a.context, 'tapstride-player',
                                      {numberOfInputs: 0, outputChannelCount: [2], processorOptions: {rate: rate}});
      node.port.onmessage = function(e) {
        a.played = e.data.played;
        a.received = e.data.received;
        a.heard = e.data.heard;
        a.starved = e.data.starved;
      };
      node.connect(a.context.destination);
      a.node = node;
    }).catch(function(err) {
      console.log('tapstride: sound: the audio worklet did not load (' + err + '); the game runs without sound');
    });
    return 1;
  },
  // Frames the worklet holds; -1 until it is ready.
  tapstride_audio_held__deps: ['$tapstrideAudio'],
  tapstride_audio_held: function() { return tapstrideAudio.node ? tapstrideAudio.posted - tapstrideAudio.played : -1; },
  // `count` floats at `samples`, copied out and handed over to the worklet.
  tapstride_audio_post__deps: ['$tapstrideAudio'],
  tapstride_audio_post: function(samples, count) {
    var a = tapstrideAudio;
    if (!a.node) return;
    var block = HEAPF32.slice(samples >> 2, (samples >> 2) + count);
    a.node.port.postMessage(block, [block.buffer]);
    a.posted += count / 2;
  },

  // The phone's keyboard opens only for an editable element: a hidden text input lies over the
  // field being typed into and has the focus. What it takes goes to the game as typed text (a
  // composition once it ends) and it is emptied again, so the field's own rule and limit decide
  // what stays; Enter and Backspace go as keys, and the input losing the focus ends the typing
  // as Enter does. Its key events stop at it: the window's listeners would type them twice.
  // Focused from a frame, not from the tap itself: browsers allow that for a while after a tap.
  $tapstrideEntry: {input: null, on: false},
  tapstride_web_text_entry__deps: ['$tapstrideEntry', 'malloc', 'free'],
  tapstride_web_text_entry: function(on, x, y, width, height, screenWidth, screenHeight) {
    var entry = tapstrideEntry, input = entry.input;
    if (!input) {
      input = entry.input = document.createElement('input');
      input.type = 'text';
      input.id = 'text-entry';
      input.autocomplete = 'off';
      input.spellcheck = false;
      input.setAttribute('autocorrect', 'off');
      input.setAttribute('autocapitalize', 'words');
      input.setAttribute('enterkeyhint', 'done');
      input.setAttribute('aria-label', 'Your name');
      // Seen by the keyboard, not by the player (a display:none input takes no focus); taps
      // pass through to the game. 16px keeps a phone from zooming in on it.
      input.style.cssText = 'position:absolute;opacity:0;border:0;padding:0;margin:0;outline:none;' +
                            'background:transparent;color:transparent;caret-color:transparent;' +
                            'font-size:16px;pointer-events:none;';
      var composing = false;
      var pass = function() {
        var text = input.value;
        input.value = '';
        if (!text) return;
        var p = allocateUTF8(text);
        Module['_tapstride_typed'](p);
        _free(p);
      };
      input.addEventListener('compositionstart', function() { composing = true; });
      input.addEventListener('compositionend', function() { composing = false; pass(); });
      input.addEventListener('input', function(e) { if (!composing && !e.isComposing) pass(); });
      var key = function(e) {
        if (e.key === 'Escape') return;  // the back key stays the game's
        e.stopPropagation();
        if (e.type !== 'keydown' || composing || e.isComposing) return;
        if (e.key === 'Enter') {
          e.preventDefault();
          Module['_tapstride_entry_key'](0);
        } else if (e.key === 'Backspace' && !input.value) {
          Module['_tapstride_entry_key'](1);
        }
      };
      ['keydown', 'keypress', 'keyup'].forEach(function(name) { input.addEventListener(name, key); });
      input.addEventListener('blur', function() { if (entry.on) Module['_tapstride_entry_key'](0); });
      document.body.appendChild(input);
    }
    entry.on = !!on;
    if (!on) {
      input.value = '';
      if (document.activeElement === input) input.blur();
      return;
    }
    var box = Module['canvas'].getBoundingClientRect();
    var sx = screenWidth > 0 ? box.width / screenWidth : 1, sy = screenHeight > 0 ? box.height / screenHeight : 1;
    input.style.left = (box.left + x * sx) + 'px';
    input.style.top = (box.top + y * sy) + 'px';
    input.style.width = Math.max(1, width * sx) + 'px';
    input.style.height = Math.max(1, height * sy) + 'px';
    if (document.activeElement !== input) input.focus({preventScroll: true});
  },
  // The page's address without its fragment: a challenge link is it + '#ghost=' + the code.
  tapstride_web_page_address__deps: ['malloc'],
  tapstride_web_page_address: function() {
    var address = location.href.split('#')[0];
    return /^https?:/.test(address) && address.length <= 2048 ? allocateUTF8(address) : 0;
  },
  // Share `text`: the share sheet where the browser has one (a link as a link), else the
  // clipboard. The game hears how it went by _tapstride_shared(id, outcome): 0 shared, 1 copied,
  // 2 the player closed the sheet, 3 failed.
  tapstride_web_share: function(id, text) {
    var value = UTF8ToString(text), answer = function(outcome) { Module['_tapstride_shared'](id, outcome); };
    var copy = function() {
      if (!navigator.clipboard || !navigator.clipboard.writeText) return answer(3);
      navigator.clipboard.writeText(value).then(function() { answer(1); }, function() { answer(3); });
    };
    var data = /^https?:/.test(value) ? {title: 'Tapstride', text: 'Race my run!', url: value} : {title: 'Tapstride', text: value};
    if (typeof navigator.share !== 'function' || (navigator.canShare && !navigator.canShare(data))) return copy();
    navigator.share(data).then(function() { answer(0); }, function(e) {
      if (e && e.name === 'AbortError') return answer(2);
      copy();
    });
  },
  // The test page's race hint (--hints) and the ghost's labels: Module.tapstrideHint is the
  // latest, with the frame it came in; a test waiting for a change (Module.tapstrideHintWaiter)
  // hears it at once.
  tapstride_web_hint: function(name, ghost, lineGap, panelGap, newBest) {
    var frames = Module['tapstrideFrameTimes'];
    var hint = Module['tapstrideHint'] = {hint: UTF8ToString(name), ghost: !!ghost, lineGap: UTF8ToString(lineGap),
                                          panelGap: UTF8ToString(panelGap), newBest: !!newBest,
                                          frame: frames ? frames.count : 0};
    var waiter = Module['tapstrideHintWaiter'];
    Module['tapstrideHintWaiter'] = null;
    if (waiter) waiter(hint.hint);
  },
  // Asks the browser not to evict the saves when it runs short of space.
  tapstride_web_keep_saves: function() {
    if (!navigator.storage || !navigator.storage.persist) return;
    navigator.storage.persist().then(function(kept) {
      console.log('tapstride: saves ' + (kept ? 'kept under storage pressure' : 'may be evicted under storage pressure'));
    }, function() {});
  },
  // One commit of the store: the database and its journal (never the -shm index or the log)
  // into the folder's IndexedDB at once, without the whole-folder scan of a sync; a journal
  // that is gone goes there too. Written with strict durability and committed right away, so
  // nothing waits for this task to end; the game hears back by tapstride_saves_kept.
  // Module.tapstrideSaves counts what was sent and kept, for the tests.
  tapstride_web_save_files__deps: ['$IDBFS'],
  tapstride_web_save_files: function(database, commit) {
    var saves = Module['tapstrideSaves'] = Module['tapstrideSaves'] || {sent: 0, kept: 0, failed: 0, at: 0};
    var path = UTF8ToString(database), told = false;
    var tell = function(kept, why) {
      if (told) return;
      told = true;
      if (kept) saves.kept = Math.max(saves.kept, commit);
      else {
        saves.failed++;
        console.error('tapstride: commit ' + commit + ' not kept: ' + why);
      }
      Module['_tapstride_saves_kept'](commit, kept ? 1 : 0);
    };
    saves.sent = commit;
    saves.at = performance.now();
    var mount;
    try {
      mount = FS.lookupPath(path).node.mount.mountpoint;
    } catch (e) {
      return tell(false, e);
    }
    // The folder's database is open since the saves were read back: this runs now, not later.
    IDBFS.getDB(mount, function(err, db) {
      if (err) return tell(false, err);
      var tx;
      try {
        tx = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite', {durability: 'strict'});
      } catch (e) {
        return tell(false, e);
      }
      tx.oncomplete = function() { tell(true); };
      tx.onabort = tx.onerror = function() { tell(false, tx.error); };
      try {
        var store = tx.objectStore(IDBFS.DB_STORE_NAME);
        [path, path + '-wal'].forEach(function(file) {
          if (!FS.analyzePath(file).exists) return store.delete(file);
          IDBFS.loadLocalEntry(file, function(err, entry) {
            if (err) throw err;
            store.put(entry, file);
          });
        });
        if (tx.commit) tx.commit();
      } catch (e) {
        tell(false, e);
        tx.abort();
      }
    });
  },
});
