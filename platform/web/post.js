// The saved-game folder lives in IndexedDB. It is read back as soon as the script runs, while
// the wasm still downloads (reading it took a slowed phone most of a tenth of a second): main()
// waits until last session's copy is back in it, only if it is not back yet.
(function() {
  FS.mkdir('/save');
  FS.mount(IDBFS, {}, '/save');
  var back = false, waiting = false;
  FS.syncfs(true, function(err) {
    if (err) console.warn('morrowgate: no saved game could be read from the browser: ' + err);
    back = true;
    if (Module['mgMark']) Module['mgMark']('saves read');
    if (waiting) removeRunDependency('morrowgate-saves');
  });
  Module.preRun.push(function() {
    if (back) return;
    waiting = true;
    addRunDependency('morrowgate-saves');
  });
})();
// The page unpacks the content into the game's file system and the tests read saves from it by
// this name, which the minifier would otherwise shorten.
window['FS'] = FS;
