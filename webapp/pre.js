// Runs inside the game's module before it starts: the save folder in the browser's storage.
// The folder /save is the one engine/browser.cpp gives the save store.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/save');
  FS.mount(IDBFS, {}, '/save');
  addRunDependency('save');
  var refused = function (why) {
    // Private windows and blocked sites: play on from memory. The folder is left read-only,
    // so the save store says so in its own words.
    Module.saveRefused = true;
    FS.chmod('/save', 365 /* 0555 */);
    console.log('browser storage refused (' + why + ')');
    removeRunDependency('save');
  };
  try {
    FS.syncfs(true, function (err) {
      if (err) refused(err);
      else removeRunDependency('save');
    });
  } catch (e) {
    refused(e);
  }
});

// Writes the save folder out to IndexedDB after the statement that changed it, once the
// frame that ran the statement is over; writes that pile up meanwhile go out in one more.
Module.saveWrites = 0;
(function () {
  var scheduled = false, running = false, again = false;
  var write = function () {
    scheduled = false;
    running = true;
    FS.syncfs(false, function (err) {
      running = false;
      if (err) console.log('could not write the save to browser storage (' + err + ')');
      else Module.saveWrites++;
      if (again) {
        again = false;
        Module.persistSave();
      }
    });
  };
  Module.persistSave = function () {
    if (running) again = true;
    else if (!scheduled) {
      scheduled = true;
      setTimeout(write, 0);
    }
  };
})();

// The current scene, its objects and its state, as JSON (see engine/browser.cpp); empty while the
// game is still loading.
Module.dump = function () {
  if (!Module.calledRun) return {};
  return JSON.parse(UTF8ToString(Module._tunnelGunnerDump()));
};
