// engine/backend/web/library_web.js - the web backend's side in the page
// (linked with --js-library). The page's Module may carry: onFirstFrame(),
// onFrameTime(ms), onRunEnd(code), onShot(file, dataUrl) -> bool,
// onStorageBlocked(reason), and `host` (engine/backend/web/js_host.h).
mergeInto(LibraryManager.library, {
  // SDL 2.26 calls these two; this emscripten does not pull them in itself.
  engine_web_first_frame__deps: ['$autoResumeAudioContext', '$dynCall'],
  engine_web_first_frame: function () {
    if (Module['onFirstFrame']) Module['onFirstFrame']();
  },
  engine_web_frame_time: function (ms) {
    if (Module['onFrameTime']) Module['onFrameTime'](ms);
  },
  engine_web_run_end: function (code) {
    if (Module['onRunEnd']) Module['onRunEnd'](code);
  },
  // The frame is on the canvas: the page keeps it as the PNG `file`.
  engine_web_shot: function (file) {
    if (!Module['onShot']) return 0;
    try {
      return Module['onShot'](UTF8ToString(file), Module['canvas'].toDataURL('image/png')) ? 1 : 0;
    } catch (e) {
      err('shot: ' + e);
      return 0;
    }
  },

  // --- the host --------------------------------------------------------------
  // NaN: the host has no such method, or it failed.
  engine_web_host_call: function (method, sig, arg, byPerson) {
    const host = Module['host'];
    if (!host) return NaN;
    try {
      const v = host.call(UTF8ToString(method), UTF8ToString(sig), arg, !!byPerson);
      return v === undefined || v === null ? NaN : Number(v);
    } catch (e) {
      // Logged as a host method's exception is on the phone.
      Module['ccall']('engine_web_host_failed', null, ['string', 'string'],
        [UTF8ToString(method), String(e)]);
      return NaN;
    }
  },
  // Bits: 1 read aloud, 2 letter slots, 4 colour marks.
  engine_web_host_family_defaults: function () {
    const host = Module['host'];
    try {
      const d = host && host.familyDefaults ? host.familyDefaults() : null;
      if (!d) return 0;
      return (d.readAloud ? 1 : 0) | (d.letterSlots ? 2 : 0) | (d.colourMarks ? 4 : 0);
    } catch (e) {
      return 0;
    }
  },
  engine_web_host_has_corner: function () {
    const host = Module['host'];
    try {
      return host && host.hasParentsCorner && host.hasParentsCorner() ? 1 : 0;
    } catch (e) {
      return 0;
    }
  },
  engine_web_host_open_corner: function () {
    const host = Module['host'];
    try {
      if (host && host.openParentsCorner) host.openParentsCorner();
    } catch (e) {
      err('host: openParentsCorner: ' + e);
    }
  },

  // --- a folder kept in localStorage (engine/backend/web/web_storage.h) -----
  $webStorage: {
    folder: '',
    prefix: '',
    store: null,
    kept: {},  // file name -> the text last seen in storage
    told: false,
    refreshing: false,
    // Bytes <-> a string of one char per byte (what storage holds).
    toText: function (bytes) {
      let s = '';
      for (let i = 0; i < bytes.length; i += 8192) {
        s += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
      }
      return s;
    },
    toBytes: function (text) {
      const b = new Uint8Array(text.length);
      for (let i = 0; i < text.length; ++i) b[i] = text.charCodeAt(i) & 0xff;
      return b;
    },
    blocked: function (reason) {
      webStorage.store = null;
      if (webStorage.told) return;
      webStorage.told = true;
      err('settings are not kept: the browser blocks its storage (' + reason + ')');
      if (Module['onStorageBlocked']) Module['onStorageBlocked'](reason);
    },
    // The name of a file directly in the folder, or null.
    nameIn: function (path) {
      path = PATH.normalize(String(path));
      const dir = webStorage.folder + '/';
      if (path.indexOf(dir) !== 0) return null;
      const name = path.substring(dir.length);
      return name && name.indexOf('/') < 0 ? name : null;
    },
    // Brings the folder's kept files up to date from storage.
    refresh: function () {
      const ls = webStorage.store;
      if (!ls || webStorage.refreshing) return;
      webStorage.refreshing = true;
      let names;
      try {
        names = [];
        for (let i = 0; i < ls.length; ++i) {
          const k = ls.key(i);
          if (k && k.indexOf(webStorage.prefix) === 0) names.push(k.substring(webStorage.prefix.length));
        }
        const now = {};
        for (const name of names) {
          if (!name || name.indexOf('/') >= 0) continue;
          const text = ls.getItem(webStorage.prefix + name);
          if (text === null) continue;
          now[name] = text;
          if (webStorage.kept[name] === text) continue;
          webStorage.realWrite(webStorage.folder + '/' + name, webStorage.toBytes(text));
        }
        // Gone from storage (another tab moved it): gone here too.
        for (const name of Object.keys(webStorage.kept)) {
          if (!(name in now)) {
            try {
              webStorage.realUnlink(webStorage.folder + '/' + name);
            } catch (e) {
              // already gone
            }
          }
        }
        webStorage.kept = now;
      } catch (e) {
        webStorage.blocked(String(e && e.name ? e.name : e));
      } finally {
        webStorage.refreshing = false;
      }
    },
    save: function (name) {
      const ls = webStorage.store;
      if (!ls) return;
      try {
        const text = webStorage.toText(FS.readFile(webStorage.folder + '/' + name));
        ls.setItem(webStorage.prefix + name, text);
        webStorage.kept[name] = text;
      } catch (e) {
        webStorage.blocked(String(e && e.name ? e.name : e));
      }
    },
    drop: function (name) {
      const ls = webStorage.store;
      if (!ls) return;
      try {
        ls.removeItem(webStorage.prefix + name);
        delete webStorage.kept[name];
      } catch (e) {
        webStorage.blocked(String(e && e.name ? e.name : e));
      }
    },
    realWrite: null,
    realUnlink: null,
  },
  engine_web_keep_folder__deps: ['$webStorage', '$PATH'],
  engine_web_keep_folder: function (folder, key) {
    const ws = webStorage;
    ws.folder = PATH.normalize(UTF8ToString(folder));
    ws.prefix = UTF8ToString(key) + '/';
    try {
      const ls = window.localStorage;
      const probe = ws.prefix + '.probe';
      ls.setItem(probe, '1');
      ls.removeItem(probe);
      ws.store = ls;
    } catch (e) {
      ws.blocked(String(e && e.name ? e.name : e));
      return 0;
    }
    const open = FS.open;
    const rename = FS.rename;
    const unlink = FS.unlink;
    ws.realWrite = (path, bytes) => FS.writeFile(path, bytes);
    ws.realUnlink = (path) => unlink.call(FS, path);
    const isFolder = (path) => PATH.normalize(String(path)) === ws.folder;
    FS.open = function (path, flags, mode, fd_start, fd_end) {
      if (typeof path === 'string' && (isFolder(path) || ws.nameIn(path) !== null)) ws.refresh();
      return open.apply(FS, arguments);
    };
    FS.rename = function (oldPath, newPath) {
      const r = rename.apply(FS, arguments);
      const from = ws.nameIn(oldPath);
      const to = ws.nameIn(newPath);
      if (from !== null && from !== to) ws.drop(from);
      if (to !== null) ws.save(to);
      return r;
    };
    FS.unlink = function (path) {
      const r = unlink.apply(FS, arguments);
      const name = ws.nameIn(path);
      if (name !== null && name in ws.kept) ws.drop(name);
      return r;
    };
    ws.refresh();
    return 1;
  },
});
