Module.preRun = Module.preRun || [];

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
// tap wakes it.
['touchstart', 'touchend', 'mousedown', 'keydown'].forEach(function(type) {
  document.addEventListener(type, function() {
    var audio = Module['mgAudio'];
    if (audio && audio.state !== 'running' && audio.state !== 'closed') audio.resume();
  }, true);
});

// A hidden page stops its sound; it runs again when the page is back, if it ran before.
(function() {
  var wasRunning = false;
  document.addEventListener('visibilitychange', function() {
    var audio = Module['mgAudio'];
    if (!audio) return;
    if (document.hidden) {
      wasRunning = audio.state === 'running';
      if (wasRunning) audio.suspend();
    } else if (wasRunning) {
      audio.resume();
    }
  });
})();

// A lost WebGL context comes back only when the page says it wants it back; then the game
// paints everything again.
Module.canvas.addEventListener('webglcontextlost', function(e) {
  e.preventDefault();
  Module.mgContextLost = (Module.mgContextLost || 0) + 1;
}, false);
Module.canvas.addEventListener('webglcontextrestored', function() {
  Module.mgContextRestored = (Module.mgContextRestored || 0) + 1;
  if (Module._mg_web_context_restored) Module._mg_web_context_restored();
}, false);
// The renderer made again after a restored context deletes its old GL context, and emscripten
// then drops every event handler on the canvas, SDL's touch and mouse ones among them: the
// game's canvas keeps its handlers for the page's whole life.
Module.preRun.push(function() {
  if (typeof JSEvents !== 'object') return;
  var removeAll = JSEvents.removeAllHandlersOnTarget;
  JSEvents.removeAllHandlersOnTarget = function(target) {
    if (target !== Module.canvas) removeAll.apply(JSEvents, arguments);
  };
});
