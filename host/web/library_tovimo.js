// The page's functions that the program calls (linked with --js-library).
mergeInto(LibraryManager.library, {
  // The game has started; its first frame is next. Its dependencies pull in
  // two helpers that SDL 2.26 calls but this emscripten does not include by
  // itself.
  tovimo_web_started__deps: ['$autoResumeAudioContext', '$dynCall'],
  tovimo_web_started: function () {
    if (Module['onGameStarted']) Module['onGameStarted']();
  },
  // The first frame is on the canvas.
  tovimo_web_first_frame: function () {
    if (Module['onFirstFrame']) Module['onFirstFrame']();
  },
  // One played frame took `ms` milliseconds of work (the benchmark listens).
  tovimo_web_frame_time: function (ms) {
    if (Module['onFrameTime']) Module['onFrameTime'](ms);
  },
  // The run is over with the shell's exit code (0 done, 1 could not start,
  // 2 bad option or script line).
  tovimo_web_exit: function (code) {
    if (Module['onTovimoExit']) Module['onTovimoExit'](code);
  },
  // The frame is on the canvas: the page keeps it as the PNG `file`.
  // Returns 1 when it was taken.
  tovimo_web_shot: function (file) {
    if (!Module['onTovimoShot']) return 0;
    try {
      return Module['onTovimoShot'](UTF8ToString(file), Module['canvas'].toDataURL('image/png')) ? 1 : 0;
    } catch (e) {
      err('shot: ' + e);
      return 0;
    }
  },
});
