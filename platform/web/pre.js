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
