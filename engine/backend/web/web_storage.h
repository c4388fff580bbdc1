// engine/backend/web/web_storage.h - a folder kept in the browser's storage.
//
// The settings store (engine/store/settings_store.h) keeps its file in a
// folder; in a page that folder lives in memory and its files are kept in
// the origin's IndexedDB database "tovimo-store" (object store "files", one
// record per file, key "<key>/<file name>", the file's bytes as text), so
// they survive a reload, a closed tab and a killed browser, and are shared
// by every tab of the site.
// Promises:
// - Before the program starts, every record is read (a run dependency), and
//   the folder is filled with this key's files when it is kept: the store's
//   open() reads them as files. Only reads: a full origin still gives what
//   it holds.
// - Each save is one IndexedDB readwrite transaction with durability
//   "strict", under the origin's Web Lock "tovimo-store" (navigator.locks;
//   without it the transaction alone keeps tabs apart). In it the stored
//   files are read, the files another tab changed since this tab last
//   looked are written into (or removed from) the folder, the store's merge
//   runs synchronously (SettingsStore::beginSave(), from the read's
//   callback, so the transaction stays open), every kept file of the folder
//   that differs from storage is put and every one gone is deleted, and the
//   store is told whether the transaction committed (endSave()). Nothing
//   counts as saved before that. A save asked for while one runs goes with
//   the next transaction.
// - A transaction that fails (a full origin) is a failed save: the store
//   keeps its changes and the next save tries again. Every failed save of
//   the store is one line on standard error (the console) and a call of the
//   page's Module.onSaveFailed(line), whether or not the debug log is on.
//   Module.storeSettled() resolves once every save asked for so far has
//   committed or failed.
// - Nothing kept under `key` yet: the files an older version kept in
//   localStorage ("<key>/<file name>") are taken over as this tab's own
//   change, so the first save stores them; localStorage keeps its copies.
// - Temporary files and the lock file are not kept, and stored keys that
//   are no plain file name ("<key>/.", "<key>/..") are left alone.
// - Storage that cannot be read at all (site data turned off) leaves the
//   folder in memory only: the game runs on what it has, saves are made in
//   memory, one line goes to standard error and the page's
//   Module.onStorageBlocked(reason) is called, once. A connection the
//   browser closes later (site data cleared) is opened again by the next
//   save.
// - What storage holds is never trusted: the store reads it as it reads any
//   file (hostile values refused, a damaged file set aside), and a record
//   that is no text is read as its JSON.
#pragma once

#include <string>

namespace engine::web {

// Keeps `folder` (created if missing) in storage under `key` and has the
// store's saves committed there; false when storage is blocked or `key` is
// empty (the folder is then in memory only).
bool keepInBrowserStorage(const std::string& folder, const std::string& key);

}  // namespace engine::web
