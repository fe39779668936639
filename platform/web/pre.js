// Runs before main(): the saved-game folder lives in IndexedDB, and main() waits until last
// session's copy is back in it.
Module.preRun = Module.preRun || [];
Module.preRun.push(function() {
  FS.mkdir('/save');
  FS.mount(IDBFS, {}, '/save');
  addRunDependency('morrowgate-saves');
  FS.syncfs(true, function(err) {
    if (err) console.warn('morrowgate: no saved game could be read from the browser: ' + err);
    removeRunDependency('morrowgate-saves');
  });
});

// Frames are painted on the CPU, and their cost grows with the pixels: past two canvas pixels
// to a CSS pixel a phone pays more than twice for what the eye no longer tells apart.
(function() {
  var own = Object.getOwnPropertyDescriptor(window, 'devicePixelRatio') ||
      Object.getOwnPropertyDescriptor(Window.prototype, 'devicePixelRatio');
  if (!own || !own.get) return;
  Object.defineProperty(window, 'devicePixelRatio', {
    configurable: true,
    get: function() { return Math.min(2, own.get.call(window)); }
  });
})();

// Browsers hold sound back until a tap, and some suspend it again (a call, another app): every
// tap wakes it. SDL's own wake-up listens for the first tap only.
['touchstart', 'touchend', 'mousedown', 'keydown'].forEach(function(type) {
  document.addEventListener(type, function() {
    var audio = Module['SDL2'] && Module['SDL2'].audioContext;
    if (audio && audio.state !== 'running' && audio.state !== 'closed') audio.resume();
  }, true);
});
