// Runs inside the game's module before main(): the save folder lives in IndexedDB (emscripten's
// IDBFS). It is loaded before the game starts and written back after every write the game
// makes (the settings store calls Module.persistFiles) and when the page is hidden or left.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdir('/save');
  FS.mount(IDBFS, {}, '/save');
  addRunDependency('furrow-saves');
  FS.syncfs(true, function (err) {
    if (err) console.error('furrow: could not read the saves from IndexedDB: ' + err);
    removeRunDependency('furrow-saves');
  });
});

(function () {
  var busy = false;
  var again = false;
  Module['persistFiles'] = function () {
    if (busy) {
      again = true;  // a copy asked for while one runs follows it
      return;
    }
    busy = true;
    FS.syncfs(false, function (err) {
      busy = false;
      if (err) console.error('furrow: could not write the saves to IndexedDB: ' + err);
      else Module['persistedCount'] = (Module['persistedCount'] || 0) + 1;
      if (again) {
        again = false;
        Module['persistFiles']();
      }
    });
  };
  // True when every write asked for has reached IndexedDB.
  Module['persistIdle'] = function () { return !busy && !again; };
  function onHide() {
    if (Module['calledRun']) Module['persistFiles']();
  }
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') onHide();
  });
  window.addEventListener('pagehide', onHide);
})();
