// engine/backend/web/web_storage.h - a folder kept in the browser's storage.
//
// The settings store (engine/store/settings_store.h) keeps its file in a
// folder; in a page that folder lives in memory and is mirrored in the
// browser's localStorage, one key per file ("<key>/<file name>"), so it
// survives a reload and a closed tab and is shared by every tab of the
// site. Why localStorage: each key is written whole in one step (a reader
// never sees half a file), every tab reads it synchronously (no callback
// between the store's read and its write), and a tab's write is seen by
// the next read of any other tab.
// Promises:
// - Before anything in the folder is opened (the store opens the folder
//   first on open() and on every flush()), each kept file is brought up to
//   date from storage: the store's merge under its lock then re-reads what
//   another tab wrote last, and the read, the merge and the write happen in
//   one task of this tab.
// - A file renamed into the folder (the store's write: a temporary file
//   renamed over the old one) is written to its key before the rename, and
//   a file written in place (a copy set aside) when it is closed; a file
//   that leaves the folder or is removed has its key removed. Temporary
//   files and the lock file are not kept, and stored keys that are no plain
//   file name ("<key>/.", "<key>/..") are left alone.
// - A write that storage refuses (a full origin) fails the rename or the
//   close with ENOSPC, so the store's save fails and says so; storage stays
//   in use and the next save tries again. Every failed save of the store is
//   one line on standard error (the console) and a call of the page's
//   Module.onSaveFailed(line), whether or not the debug log is on.
// - Reading is all that start-up needs: a full origin still gives what it
//   holds. Storage that cannot be read at all (cookies and site data turned
//   off) leaves the folder in memory only: the game runs on what it has,
//   one line goes to standard error and the page's
//   Module.onStorageBlocked(reason) is called, once.
// - What storage holds is never trusted: the store reads it as it reads any
//   file (hostile values refused, a damaged file set aside).
#pragma once

#include <string>

namespace engine::web {

// Keeps `folder` (created if missing) in storage under `key`; false when
// storage is blocked or `key` is empty (the folder is then in memory only).
bool keepInBrowserStorage(const std::string& folder, const std::string& key);

}  // namespace engine::web
