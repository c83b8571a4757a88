// The page's side of WebPlatform (linked with --js-library): what C++ cannot reach directly.
mergeInto(LibraryManager.library, {
  // The back button steps the history, so one entry of our own is kept to step back from;
  // sound is resumed on a gesture's end; the saves are synced when the page is hidden.
  // SDL's audio calls the first two from its inline JavaScript, which the linker cannot see.
  tapstride_web_install__deps: ['$autoResumeAudioContext', '$dynCall'],
  tapstride_web_install: function() {
    history.pushState({tapstride: 1}, '');
    window.addEventListener('popstate', function() {
      if (Module['tapstrideLeaving']) return history.back();  // on past the page's own entry
      history.pushState({tapstride: 1}, '');
      Module['_tapstride_back']();
    });
    var resume = function() {
      var sdl = Module['SDL2'];
      if (sdl && sdl.audioContext && sdl.audioContext.state !== 'running') sdl.audioContext.resume();
    };
    ['touchend', 'mouseup', 'keyup'].forEach(function(name) { document.addEventListener(name, resume, true); });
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
  tapstride_web_can_vibrate: function() { return typeof navigator.vibrate === 'function' ? 1 : 0; },
  tapstride_web_vibrate: function(ms) { navigator.vibrate(ms); },
  // A new tab with no way back to this page.
  tapstride_web_open: function(url) {
    return window.open(UTF8ToString(url), '_blank', 'noopener,noreferrer') ? 1 : 0;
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
});
