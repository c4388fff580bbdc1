mergeInto(LibraryManager.library, {
  tovimo_floor_first_frame__deps: ['$autoResumeAudioContext', '$dynCall'],
  tovimo_floor_first_frame: function () {
    if (Module['onFirstFrame']) Module['onFirstFrame']();
  },
});
