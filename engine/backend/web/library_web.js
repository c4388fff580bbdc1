// engine/backend/web/library_web.js - the web backend's side in the page
// (linked with --js-library). The page's Module may carry: onFirstFrame(),
// onFrameTime(ms), onRunEnd(code), onShot(file, dataUrl) -> bool,
// onStorageBlocked(reason), onSaveFailed(line), and `host`
// (engine/backend/web/js_host.h); the store adds storeSettled()
// (engine/backend/web/web_storage.h).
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
  // host that does not name spelling help gives it where it reads aloud).
  engine_web_host_family_defaults: function () {
    const host = Module['host'];
    try {
      const d = host && host.familyDefaults ? host.familyDefaults() : null;
      if (!d) return 0;
      const spelling = 'spellingHelp' in d ? d.spellingHelp : d.readAloud;
      return (d.readAloud ? 1 : 0) | (d.letterSlots ? 2 : 0) | (d.colourMarks ? 4 : 0) |
          (spelling ? 8 : 0);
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
  // one thread, so nothing comes between the check and the rename. A kept
  // folder is brought up to date from storage before every save's merge,
  // so the folder is what is asked.
  renameat2__deps: ['$FS', '$SYSCALLS', '$setErrNo'],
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

  // A file renamed over another: this file system leaves the replaced file
  // in its table of names, where it is found again once the new one is
  // removed or renamed away (an old settings.xml coming back). It is taken
  // out of the table here.
  $renameForgetsReplaced__deps: ['$FS'],
  $renameForgetsReplaced: function () {
    const rename = FS.rename;
    const nodeAt = (path) => {
      try {
        return FS.lookupPath(path, {follow: false}).node;
      } catch (e) {
        return null;
      }
    };
    FS.rename = function (oldPath, newPath) {
      const moved = nodeAt(oldPath);
      const replaced = nodeAt(newPath);
      const r = rename.apply(FS, arguments);
      if (replaced && replaced !== moved) FS.hashRemoveNode(replaced);
      return r;
    };
  },

  // --- a folder kept in IndexedDB (engine/backend/web/web_storage.h) --------
  $webStorage__deps: ['$FS', '$PATH', '$renameForgetsReplaced'],
  $webStorage__postset: 'renameForgetsReplaced(); webStorage.load();',
  $webStorage: {
    DB: 'tovimo-store',  // one database and one lock per origin
    FILES: 'files',      // key "<key>/<file name>", value the file's bytes as text
    LOCK: 'tovimo-store',
    folder: '',
    prefix: '',
    db: null,
    loaded: null,  // every record, as read before the program starts
    why: 'no IndexedDB',
    base: {},  // file name -> text: what storage held when this tab last looked
    told: false,
    asked: 0,
    done: 0,
    running: false,
    waiters: [],
    reason: function (e) {
      const name = String(e && e.name ? e.name : e);
      return name === 'QuotaExceededError' ? 'the browser\'s storage for this site is full (' + name + ')' : name;
    },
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
    // A stored value as a file's text: whatever was put there (bytes, or
    // something else entirely, which the store then sets aside).
    textOf: function (value) {
      if (typeof value === 'string') return value;
      if (value instanceof ArrayBuffer) return webStorage.toText(new Uint8Array(value));
      if (ArrayBuffer.isView(value)) {
        return webStorage.toText(new Uint8Array(value.buffer, value.byteOffset, value.byteLength));
      }
      try {
        return String(JSON.stringify(value));
      } catch (e) {
        return String(value);
      }
    },
    blocked: function (reason) {
      if (webStorage.told) return;
      webStorage.told = true;
      err('settings are not kept: the browser blocks its storage (' + reason + ')');
      if (Module['onStorageBlocked']) Module['onStorageBlocked'](reason);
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
    // Reads every record before the program starts (a run dependency), so
    // the store's open() finds the files in the folder. Only reads: a full
    // origin still gives what it holds.
    load: function () {
      const ws = webStorage;
      addRunDependency('webStorage');
      let finished = false;
      const done = (why) => {
        if (finished) return;
        finished = true;
        if (why) ws.why = why;
        removeRunDependency('webStorage');
      };
      ws.connect((db, why) => {
        if (!db) {
          done(why);
          return;
        }
        const all = {};
        try {
          const tx = db.transaction(ws.FILES, 'readonly');
          const cursor = tx.objectStore(ws.FILES).openCursor();
          cursor.onsuccess = () => {
            const c = cursor.result;
            if (!c) return;
            if (typeof c.key === 'string') all[c.key] = ws.textOf(c.value);
            c.continue();
          };
          tx.oncomplete = () => {
            ws.db = db;
            ws.loaded = all;
            done('');
          };
          tx.onabort = () => done(ws.reason(tx.error || 'the read was aborted'));
        } catch (e) {
          done(ws.reason(e));
        }
      });
    },
    // Opens the database (made on first use): then(db) or then(null, why).
    // A connection the browser closes (site data cleared while the page is
    // open) is opened again by the next save.
    connect: function (then) {
      const ws = webStorage;
      let open;
      try {
        open = indexedDB.open(ws.DB, 1);
      } catch (e) {
        then(null, ws.reason(e));
        return;
      }
      open.onupgradeneeded = () => open.result.createObjectStore(ws.FILES);
      open.onerror = () => then(null, ws.reason(open.error));
      open.onblocked = () => then(null, 'the store is being upgraded in another tab');
      open.onsuccess = () => {
        const db = open.result;
        const lost = () => {
          if (ws.db === db) ws.db = null;
        };
        db.onclose = lost;
        db.onversionchange = () => {
          lost();
          db.close();
        };
        then(db, '');
      };
    },
    reconnect: function () {
      const ws = webStorage;
      return new Promise((resolve) => ws.connect((db) => {
        if (db) ws.db = db;
        resolve();
      }));
    },
    path: function (name) {
      return webStorage.folder + '/' + name;
    },
    // The kept files in the folder: name -> text.
    folderFiles: function () {
      const ws = webStorage;
      const out = {};
      for (const name of FS.readdir(ws.folder)) {
        if (!ws.keptName(name)) continue;
        try {
          if (!FS.isFile(FS.lstat(ws.path(name)).mode)) continue;
          out[name] = ws.toText(FS.readFile(ws.path(name)));
        } catch (e) {
          // gone or unreadable: not a file to keep
        }
      }
      return out;
    },
    // What storage holds now (`now`) differs from what this tab last saw
    // there: another tab saved. Those files are written into (or removed
    // from) the folder; files only this tab changed stay as they are.
    bringUp: function (now) {
      const ws = webStorage;
      const names = new Set(Object.keys(now).concat(Object.keys(ws.base)));
      for (const name of names) {
        if (now[name] === ws.base[name]) continue;
        try {
          if (name in now) {
            FS.writeFile(ws.path(name), ws.toBytes(now[name]));
          } else {
            FS.unlink(ws.path(name));
          }
        } catch (e) {
          // Something else has that name in the folder (or it is gone
          // already): the store reads what is there.
        }
      }
      ws.base = Object.assign({}, now);
    },
    // One save: under the origin's lock, in one transaction, storage is read,
    // the folder brought up to date, the store's merge made (synchronously,
    // so the transaction stays open), the changed files put, and the store
    // told whether it committed.
    commit: async function () {
      const ws = webStorage;
      let tx = null;
      let failure = '';
      try {
        tx = await ws.transaction();
      } catch (e) {
        failure = e && e.name === 'Error' ? e.message : ws.reason(e);
      }
      return new Promise((resolve) => {
        let settled = false;
        let next = null;
        let error = '';
        const begin = () => Module['ccall']('engine_web_store_begin', 'number', [], []) !== 0;
        const settle = (ok) => {
          if (settled) return;
          settled = true;
          try {
            Module['ccall']('engine_web_store_end', null, ['number', 'string'],
              [ok ? 1 : 0, error || 'the transaction was aborted']);
          } finally {
            resolve();
          }
        };
        if (!tx) {
          error = failure;
          settle(false);
          return;
        }
        const files = tx.objectStore(ws.FILES);
        const now = {};
        tx.oncomplete = () => {
          if (next) ws.base = next;
          settle(true);
        };
        tx.onabort = () => {
          if (tx.error) error = ws.reason(tx.error);
          settle(false);
        };
        const cursor = files.openCursor(IDBKeyRange.bound(ws.prefix, ws.prefix + '\uffff'));
        cursor.onsuccess = () => {
          const c = cursor.result;
          if (c) {
            const name = String(c.key).substring(ws.prefix.length);
            if (ws.keptName(name)) now[name] = ws.textOf(c.value);
            c.continue();
            return;
          }
          try {
            ws.bringUp(now);
            if (!begin()) {
              tx.abort();
              return;
            }
            const mine = ws.folderFiles();
            for (const name of Object.keys(mine)) {
              if (mine[name] !== now[name]) files.put(mine[name], ws.prefix + name);
            }
            for (const name of Object.keys(now)) {
              if (!(name in mine)) files.delete(ws.prefix + name);
            }
            next = mine;
          } catch (e) {
            // A put refused at once (a value it cannot take): the abort
            // that follows tells the store.
            error = ws.reason(e);
            try {
              tx.abort();
            } catch (e2) {
              // aborting already
            }
          }
        };
      });
    },
    // A save's transaction; a connection the browser closed is opened again.
    transaction: async function () {
      const ws = webStorage;
      for (let tries = 0; ; ++tries) {
        if (!ws.db) await ws.reconnect();
        if (!ws.db) throw new Error('the browser\'s storage cannot be opened');
        try {
          return ws.db.transaction(ws.FILES, 'readwrite', {durability: 'strict'});
        } catch (e) {
          if (tries || !e || e.name !== 'InvalidStateError') throw e;
          ws.db = null;
        }
      }
    },
    // Runs the saves asked for, one transaction at a time; saves asked for
    // while one runs go together in the next.
    run: async function () {
      const ws = webStorage;
      ws.running = true;
      try {
        while (ws.done < ws.asked) {
          const upTo = ws.asked;
          let locked = false;
          if (typeof navigator !== 'undefined' && navigator.locks) {
            try {
              await navigator.locks.request(ws.LOCK, () => ws.commit());
              locked = true;
            } catch (e) {
              // No lock to be had: the transaction alone keeps tabs apart.
            }
          }
          if (!locked) await ws.commit();
          ws.done = upTo;
        }
      } finally {
        ws.running = false;
        const waiting = ws.waiters;
        ws.waiters = [];
        for (const f of waiting) f();
      }
    },
  },
  engine_web_store_ask__deps: ['$webStorage'],
  engine_web_store_ask: function () {
    const ws = webStorage;
    ++ws.asked;
    if (!ws.running) ws.run();
  },
  engine_web_keep_folder__deps: ['$webStorage', '$PATH'],
  engine_web_keep_folder: function (folder, key) {
    const ws = webStorage;
    ws.folder = PATH.normalize(UTF8ToString(folder));
    ws.prefix = UTF8ToString(key) + '/';
    // Resolves once every save asked for so far has committed or failed.
    Module['storeSettled'] = () => new Promise((resolve) => {
      if (!ws.running && ws.done >= ws.asked) resolve();
      else ws.waiters.push(resolve);
    });
    if (!ws.loaded) {
      ws.blocked(ws.why);
      return 0;
    }
    const mine = {};
    for (const k of Object.keys(ws.loaded)) {
      const name = k.substring(ws.prefix.length);
      if (k.indexOf(ws.prefix) === 0 && ws.keptName(name)) mine[name] = ws.loaded[k];
    }
    ws.loaded = null;
    let moved = {};
    if (Object.keys(mine).length === 0) {
      // Nothing kept here yet: what an older version kept in localStorage
      // is taken over. It goes to the folder as this tab's own change, so
      // the first save stores it; localStorage keeps its copy.
      try {
        const ls = window.localStorage;
        for (let i = 0; i < ls.length; ++i) {
          const k = ls.key(i);
          const name = k && k.indexOf(ws.prefix) === 0 ? k.substring(ws.prefix.length) : '';
          if (ws.keptName(name)) moved[name] = ls.getItem(k);
        }
      } catch (e) {
        moved = {};
      }
    }
    const put = (name, text) => {
      try {
        FS.writeFile(ws.path(name), ws.toBytes(text));
        return true;
      } catch (e) {
        return false;  // something else has that name in the folder
      }
    };
    for (const name of Object.keys(mine)) {
      if (put(name, mine[name])) ws.base[name] = mine[name];
    }
    for (const name of Object.keys(moved)) {
      if (typeof moved[name] === 'string') put(name, moved[name]);
    }
    return 1;
  },
});
