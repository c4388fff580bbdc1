// engine/system/atomic_file.h - small files in a shared folder, read and
// replaced safely (POSIX).
//
// For a file that several processes share and that must never be seen half
// written. Every call works on a folder opened by the caller (a descriptor of
// it) and a plain file name inside it. What it promises:
// - readRegular() opens the name without following a symbolic link and
//   without blocking, and reads it only when it is a regular file of at most
//   the given size; anything else (a link, a FIFO, a device, a folder) is
//   reported and never read;
// - replace() writes a temporary file with a unique name (mkstemp beside the
//   target, so never through a planted link), fsyncs it, renames it over the
//   target and fsyncs the folder: a crash at any moment leaves the old or the
//   new file, and a reader never sees a torn one. On failure the target is
//   untouched and the temporary file removed;
// - FolderLock holds an advisory flock for the whole of a read-merge-write,
//   on a lock file of the caller's name or, when that name is taken by
//   something that is not a regular file, on the folder itself;
// - removeStaleTemps() removes only regular files of this user whose name is
//   a temporary name of replace() for that target;
// - moveNoReplace() moves a file to a new name and never replaces what is
//   there: a no-replace rename, else a hard link and the removal of the old
//   name, else (a file system without hard links: EMLINK, EPERM)
//   copyNoReplace(): an exclusive-create copy, read back and compared, and
//   only then the old name removed. Whatever fails, the file is still at
//   one of the two names. In a page the web backend gives the browser's
//   file system its no-replace rename (its C library has none, and it
//   answers every link with EMLINK).
// Problems that change nothing (a lock file that is a link, a leftover that
// is someone else's) are logged once per process with the caller's label.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace engine::atomic_file {

// strerror() of `e`.
std::string errorText(int e);
// What a file type is called in a log line ("a symbolic link", "a FIFO"...).
const char* kindOf(mode_t mode);
// Writes all of `data`, retrying after EINTR and short writes.
bool writeAll(int fd, std::string_view data);

// Makes a file or folder durable: fsync(), or what setSync() put in its
// place. Every write of this file layer (and of the settings store) syncs
// through it.
int sync(int fd);
// Replaces fsync() for every later sync() (tests: a slow or failing disk);
// nullptr restores fsync(). Call it while no save is running.
using SyncFunction = int (*)(int fd);
void setSync(SyncFunction f);

// A file as found in the folder.
struct ReadResult {
    enum class State { Missing, Ok, Unreadable, NotRegular, TooLarge } state = State::Missing;
    std::string text;
    std::string reason;  // Unreadable: the error; NotRegular: what it is
    int error = 0;       // Unreadable: the errno
    mode_t mode = 0600;  // Ok: the file's permission bits
};
// Reads `name` in the folder `dir` (see above): more than `maxSize` bytes
// gives TooLarge, unread past that.
ReadResult readRegular(int dir, const char* name, std::size_t maxSize);

// The temporary names replace() uses for `target`: "<target>.tmp.XXXXXX"
// ("<target>.tmp" bare is what earlier versions used).
std::string tempPrefix(const char* target);

// Replaces `target` in `dir` (whose path is `folder`) by a file holding
// `data` with permission bits `mode`. On failure `step` and `error` say what
// failed, and the old file is as it was.
bool replace(int dir, const std::string& folder, const char* target, std::string_view data,
             mode_t mode, std::string& step, std::string& error);

// Removes the temporary files of `target` that a writer killed mid-write
// left behind; call it only under the folder's lock, when no live writer
// owns any of them.
void removeStaleTemps(int dir, const char* target, const char* label);

// Moves `from` to `to` in `dir` without replacing anything at `to` (see
// above). Returns 0, or the errno of what failed (EEXIST: `to` is taken).
int moveNoReplace(int dir, const char* from, const char* to);
// The copy that moveNoReplace() falls back to: `to` is created exclusively
// (never through a link) with `from`'s bytes and permission bits, synced,
// read back and compared with `from`; then `from` is removed, unless it was
// replaced in between (EBUSY, both names kept). On any other failure `to`
// is removed again and `from` left as it was. Returns 0 or the errno.
int copyNoReplace(int dir, const char* from, const char* to);

// Holds the folder's advisory lock while it lives (see above). Waits for
// the lock; when the folder cannot be locked at all it says so once and
// goes on without it.
class FolderLock {
public:
    FolderLock(int dir, const char* lockName, const char* label);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_ = -1;
};

// Logs `line` the first time it comes up in this process.
void logOnce(const std::string& line);

}  // namespace engine::atomic_file
