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
  // Bits: 1 read aloud, 2 letter slots, 4 colour marks, 8 spelling help (a
  // host that does not name spelling help gives it where it reads aloud), 16
  // adaptive practice (on unless the host's defaults say adaptive: false).
  engine_web_host_family_defaults: function () {
    const host = Module['host'];
    try {
      const d = host && host.familyDefaults ? host.familyDefaults() : null;
      if (!d) return 0;
      const spelling = 'spellingHelp' in d ? d.spellingHelp : d.readAloud;
      return (d.readAloud ? 1 : 0) | (d.letterSlots ? 2 : 0) | (d.colourMarks ? 4 : 0) |
          (spelling ? 8 : 0) | (d.adaptive === false ? 0 : 16);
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

  // --- the file system ---------------------------------------------------------
  // The no-replace rename this C library lacks (engine/system/atomic_file.cpp
  // uses it): flags 0 or RENAME_NOREPLACE (1). The file system runs in this
  // one thread, so nothing comes between the check and the rename; a kept
  // folder's storage is asked as well.
  renameat2__deps: ['$FS', '$SYSCALLS', '$setErrNo', '$webStorage'],
  renameat2__sig: 'iiiiii',
  renameat2: function (olddirfd, oldpath, newdirfd, newpath, flags) {
    try {
      if (flags & ~1) throw new FS.ErrnoError({{{ cDefine('EINVAL') }}});
      const from = SYSCALLS.calculateAt(olddirfd, UTF8ToString(oldpath));
      const to = SYSCALLS.calculateAt(newdirfd, UTF8ToString(newpath));
      if (flags & 1) {
        let taken = true;
        try {
          FS.lookupPath(to, {follow: false});
        } catch (e) {
          if (!(e instanceof FS.ErrnoError) || e.errno !== {{{ cDefine('ENOENT') }}}) throw e;
          taken = false;
        }
        const ws = webStorage;
        const name = ws.store && ws.folder ? ws.nameIn(to) : null;
        if (!taken && name !== null && ws.keptName(name)) {
          try {
            taken = ws.store.getItem(ws.prefix + name) !== null;
          } catch (e) {
            throw new FS.ErrnoError({{{ cDefine('EIO') }}});
          }
        }
        if (taken) throw new FS.ErrnoError({{{ cDefine('EEXIST') }}});
      }
      FS.rename(from, to);
      return 0;
    } catch (e) {
      if (typeof FS === 'undefined' || !(e instanceof FS.ErrnoError)) throw e;
      setErrNo(e.errno);
      return -1;
    }
  },

  // --- a folder kept in localStorage (engine/backend/web/web_storage.h) -----
  $webStorage: {
    folder: '',
    prefix: '',
    store: null,
    kept: {},  // file name -> the text last seen in storage
    told: false,
    quiet: false,  // the mirror's own reads and writes of the folder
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
    // Files of the folder that storage does not keep: the store's temporary
    // files and its lock file.
    transient: function (name) {
      return /\.lock$/.test(name) || /\.tmp(\.[^.]*)?$/.test(name);
    },
    // A stored key names a kept file only when the rest of it is a plain
    // file name ("." and ".." are not, nor anything with a slash).
    keptName: function (name) {
      return !!name && name !== '.' && name !== '..' && name.indexOf('/') < 0 &&
        name.indexOf('\0') < 0 && !webStorage.transient(name);
    },
    // Runs `f` with the mirror's own file calls left alone.
    quietly: function (f) {
      const was = webStorage.quiet;
      webStorage.quiet = true;
      try {
        return f();
      } finally {
        webStorage.quiet = was;
      }
    },
    // Brings the folder's kept files up to date from storage. Only reads:
    // a full origin still gives what it holds.
    refresh: function () {
      const ls = webStorage.store;
      if (!ls || webStorage.quiet) return;
      webStorage.quietly(() => {
        const now = {};
        try {
          const names = [];
          for (let i = 0; i < ls.length; ++i) {
            const k = ls.key(i);
            if (k && k.indexOf(webStorage.prefix) === 0) names.push(k.substring(webStorage.prefix.length));
          }
          for (const name of names) {
            if (!webStorage.keptName(name)) continue;
            const text = ls.getItem(webStorage.prefix + name);
            if (text !== null) now[name] = text;
          }
        } catch (e) {
          webStorage.blocked(String(e && e.name ? e.name : e));
          return;
        }
        for (const name of Object.keys(now)) {
          if (webStorage.kept[name] === now[name]) continue;
          try {
            FS.writeFile(webStorage.folder + '/' + name, webStorage.toBytes(now[name]));
          } catch (e) {
            // Something else has that name in the folder: the key is left
            // in storage, and the store reads what is there.
            delete now[name];
          }
        }
        // Gone from storage (another tab moved it): gone here too.
        for (const name of Object.keys(webStorage.kept)) {
          if (name in now) continue;
          try {
            webStorage.unlink(webStorage.folder + '/' + name);
          } catch (e) {
            // already gone
          }
        }
        webStorage.kept = now;
      });
    },
    // Stores `text` as the file `name`, or throws the file system's error
    // (ENOSPC when the origin's storage is full), which the store's call
    // then fails with: a save that did not reach storage is never taken
    // for done. Storage stays in use: the next save tries again.
    put: function (name, text) {
      const ls = webStorage.store;
      if (!ls) return;
      try {
        ls.setItem(webStorage.prefix + name, text);
        webStorage.kept[name] = text;
      } catch (e) {
        const full = e && (e.name === 'QuotaExceededError' || e.code === 22);
        throw new FS.ErrnoError(full ? {{{ cDefine('ENOSPC') }}} : {{{ cDefine('EIO') }}});
      }
    },
    // The file's text as the folder holds it.
    textOf: function (path) {
      return webStorage.quietly(() => webStorage.toText(FS.readFile(path)));
    },
    drop: function (name) {
      const ls = webStorage.store;
      if (!ls) return;
      try {
        ls.removeItem(webStorage.prefix + name);
        delete webStorage.kept[name];
      } catch (e) {
        // Still stored: it comes back at the next refresh, as it was.
      }
    },
    unlink: null,
  },
  engine_web_keep_folder__deps: ['$webStorage', '$PATH'],
  engine_web_keep_folder: function (folder, key) {
    const ws = webStorage;
    ws.folder = PATH.normalize(UTF8ToString(folder));
    ws.prefix = UTF8ToString(key) + '/';
    // Storage is in use when it can be read: a full origin still holds the
    // settings, and a save that does not fit is reported on its own.
    try {
      const ls = window.localStorage;
      void ls.length;
      ls.getItem(ws.prefix + 'settings.xml');
      ws.store = ls;
    } catch (e) {
      ws.blocked(String(e && e.name ? e.name : e));
      return 0;
    }
    const open = FS.open;
    const close = FS.close;
    const rename = FS.rename;
    const unlink = FS.unlink;
    ws.unlink = (path) => unlink.call(FS, path);
    const isFolder = (path) => PATH.normalize(String(path)) === ws.folder;
    const kept = (name) => name !== null && ws.keptName(name) && !!ws.store;
    FS.open = function (path, flags, mode, fd_start, fd_end) {
      if (typeof path === 'string' && (isFolder(path) || ws.nameIn(path) !== null)) ws.refresh();
      return open.apply(FS, arguments);
    };
    // A kept file written in place (an exclusive-create copy) is stored
    // when it is closed; a failure is the close's.
    FS.close = function (stream) {
      const name = stream && typeof stream.path === 'string' && !ws.quiet ? ws.nameIn(stream.path) : null;
      const written = kept(name) && (stream.flags & {{{ cDefine('O_ACCMODE') }}}) !== {{{ cDefine('O_RDONLY') }}};
      const r = close.apply(FS, arguments);
      if (written) ws.put(name, ws.textOf(stream.path));
      return r;
    };
    // A file renamed to a kept name is stored first: when storage refuses
    // it, the rename fails and the folder is as it was.
    FS.rename = function (oldPath, newPath) {
      const from = ws.nameIn(oldPath);
      const to = ws.nameIn(newPath);
      const keep = kept(to) && !ws.quiet;
      const had = keep ? ws.kept[to] : undefined;
      // A kept file moving to another kept name (a damaged file set aside).
      const moving = from !== null && from !== to && from in ws.kept ? ws.kept[from] : undefined;
      // After a failure: the moved key first (it is the file), then what
      // `to` held, when it was written over.
      const putBack = (toWritten) => {
        try {
          if (moving !== undefined && !(from in ws.kept)) ws.put(from, moving);
        } catch (e) {
          // the next refresh brings the folder and storage together
        }
        try {
          if (toWritten && had === undefined) ws.drop(to);
          else if (toWritten) ws.put(to, had);
        } catch (e) {
          // as above
        }
      };
      if (keep) {
        const text = ws.textOf(oldPath);
        try {
          ws.put(to, text);
        } catch (e) {
          // No room for a second copy (a value of megabytes set aside in a
          // 5 MB origin): the key moves instead, removed and then written,
          // and put back when the write fails as well.
          if (moving === undefined) throw e;
          ws.drop(from);
          try {
            ws.put(to, text);
          } catch (e2) {
            putBack(false);
            throw e2;
          }
        }
      }
      let r;
      try {
        r = rename.apply(FS, arguments);
      } catch (e) {
        putBack(keep);
        throw e;
      }
      if (moving !== undefined) ws.drop(from);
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
