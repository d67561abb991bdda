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

// The page hidden (another tab, the phone locked): the game has paused its sounds, and the
// audio context stops too, so nothing plays and nothing is mixed; it comes back with the page
// if it was playing before.
Module.pauseAudio = function () {
  var sdl = Module.SDL2;
  Module.audioWasRunning = !!(sdl && sdl.audioContext && sdl.audioContext.state === 'running');
  if (Module.audioWasRunning) sdl.audioContext.suspend();
};
Module.resumeAudio = function () {
  var sdl = Module.SDL2;
  if (Module.audioWasRunning && sdl && sdl.audioContext) sdl.audioContext.resume().catch(function () {});
};

// The browser's Back is the game's back key. A history entry of the page's own stands in front
// of the page, so that Back comes to the page instead of leaving it; it is put back after each
// Back the game takes (see engine/browser.cpp). Chromium skips entries a page adds before the
// player has touched it, so the first one is added on the first gesture.
Module.guardBack = function () {
  history.pushState({ tunnelGunner: 'back' }, '');
};
(function () {
  var guarded = false;
  var guardOnce = function () {
    if (guarded || !Module.calledRun) return;
    guarded = true;
    Module.guardBack();
  };
  ['pointerdown', 'touchend', 'keydown'].forEach(function (name) {
    window.addEventListener(name, guardOnce, true);
  });
  window.addEventListener('popstate', function () {
    if (!guarded) return;
    if (Module.gameEnded) history.back();
    else Module._tunnelGunnerBrowserBack();
  });
})();
