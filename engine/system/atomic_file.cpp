// Safe reads and crash-safe replacement of small shared files (POSIX).
#include "engine/system/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <vector>

#include "engine/system/log.h"
#include "engine/system/text_format.h"

#if defined(__EMSCRIPTEN__)
// The browser's C library has no no-replace rename; the web backend gives
// its file system one (engine/backend/web/library_web.js).
extern "C" int renameat2(int olddirfd, const char* oldpath, int newdirfd, const char* newpath,
                         unsigned int flags);
#if !defined(RENAME_NOREPLACE)
#define RENAME_NOREPLACE (1U << 0)
#endif
#endif

namespace engine::atomic_file {

namespace {

// Number of characters mkostemp() fills in for the "XXXXXX" that replace() appends;
// removeStaleTemps() recognises leftovers by this length, so the two have to change together.
constexpr std::size_t kTempRandomChars = 6;

// What sync() calls; the writer thread reads it while the game runs.
std::atomic<SyncFunction> syncFunction{nullptr};

// Reads until `size` bytes are in or the file ends; -1 on an error.
ssize_t readFull(int fd, char* buf, std::size_t size) {
    // Short reads are continued, so a count below `size` can only mean the end of the file.
    // sameBytes() depends on this to cut both files into blocks at the same offsets.
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, buf + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

// Whether two open files hold the same bytes, from their starts.
bool sameBytes(int a, int b) {
    // copyNoReplace() has already read `a` to its end, so without the rewind the comparison would
    // start there and see no bytes.
    if (::lseek(a, 0, SEEK_SET) != 0 || ::lseek(b, 0, SEEK_SET) != 0) return false;
    std::vector<char> x(8192), y(8192);
    for (;;) {
        const ssize_t n = readFull(a, x.data(), x.size());
        const ssize_t m = readFull(b, y.data(), y.size());
        // Catches a read error on either side as well as unequal lengths: files of 8192 and 8200
        // bytes match in the first round, then give 0 and 8.
        if (n < 0 || n != m) return false;
        if (n == 0) return true;
        if (std::memcmp(x.data(), y.data(), static_cast<std::size_t>(n)) != 0) return false;
    }
}

}  // namespace

int sync(int fd) {
    // The acquire pairs with the release in setSync(), so a thread that sees the new function also
    // sees what was written before it was installed. A replacement has to behave like fsync(): 0
    // on success, otherwise errno set, because callers report errno.
    const SyncFunction f = syncFunction.load(std::memory_order_acquire);
    return f ? f(fd) : ::fsync(fd);
}

void setSync(SyncFunction f) {
    syncFunction.store(f, std::memory_order_release);
}

std::string errorText(int e) {
    return std::strerror(e);
}

const char* kindOf(mode_t mode) {
    // True only for a mode taken without following links, or for the bare S_IFLNK that
    // readRegular() passes. A regular file's mode would fall through to the last line, so S_ISREG
    // has to be tested before asking.
    if (S_ISLNK(mode)) return "a symbolic link";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a plain file";
}

bool writeAll(int fd, std::string_view data) {
    // write() may take less than it is offered: if 4096 of 10000 bytes go out, the next call
    // offers the remaining 5904. On false, errno is still the one write() set; part of the data
    // may already be in the file.
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void logOnce(const std::string& line) {
    static auto* said = new std::set<std::string>;
    if (said->insert(line).second) log("%s", line.c_str());
}

ReadResult readRegular(int dir, const char* name, std::size_t maxSize) {
    ReadResult f;
    // Takes the error as an argument because a close() before the call could change errno. Text
    // read so far is dropped, so a part is never taken for the whole.
    const auto unreadable = [&f](int e) {
        f.state = ReadResult::State::Unreadable;
        f.error = e;
        f.reason = errorText(e);
        f.text.clear();
        return f;
    };
    // The type is looked up before opening, since merely opening a FIFO or a device can block or
    // have side effects.
    struct stat st {};
    if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) return unreadable(errno);
        return f;
    }
    const auto notRegular = [&f](mode_t mode) {
        f.state = ReadResult::State::NotRegular;
        f.reason = kindOf(mode);
        return f;
    };
    if (!S_ISREG(st.st_mode)) return notRegular(st.st_mode);
    if (static_cast<std::size_t>(st.st_size) > maxSize) {
        f.state = ReadResult::State::TooLarge;
        return f;
    }
    // The name may have been given to something else since the check above: O_NOFOLLOW makes a
    // link fail with ELOOP, O_NONBLOCK keeps a FIFO from waiting for a writer, and O_NOCTTY keeps
    // a terminal from becoming the controlling one.
    const int fd = ::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return f;  // replaced in between
        if (errno == ELOOP) return notRegular(S_IFLNK);
        return unreadable(errno);
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return notRegular(st.st_mode);
    }
    // Keeps the permission, setuid, setgid and sticky bits and drops the file type.
    f.mode = st.st_mode & 07777;
    char buf[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int e = errno;
            ::close(fd);
            return unreadable(e);
        }
        if (n == 0) break;
        f.text.append(buf, static_cast<std::size_t>(n));
        // The file can grow after its size was checked, so the limit is applied again to the bytes
        // really read. Exactly `maxSize` bytes are still accepted.
        if (f.text.size() > maxSize) {
            f.state = ReadResult::State::TooLarge;
            f.text.clear();
            ::close(fd);
            return f;
        }
    }
    ::close(fd);
    f.state = ReadResult::State::Ok;
    return f;
}

std::string tempPrefix(const char* target) {
    return std::string(target) + ".tmp";
}

bool replace(int dir, const std::string& folder, const char* target, std::string_view data,
             mode_t mode, std::string& step, std::string& error) {
    // The temporary file sits beside the target because a rename is atomic only within one file
    // system. `folder` has to name the folder open as `dir`: creation goes by path, but the rename
    // and the removal go through `dir`.
    std::string temp = (std::filesystem::path(folder) / tempPrefix(target)).string() + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);  // O_EXCL: never follows a link
    if (fd < 0) {
        step = "create a temporary file";
        error = errorText(errno);
        return false;
    }
    const std::string tempName = std::filesystem::path(temp).filename().string();
    const auto failed = [&](const char* what, int e) {
        step = what;
        error = errorText(e);
        ::unlinkat(dir, tempName.c_str(), 0);
        return false;
    };
    // Mode and contents are complete and synced before the rename; otherwise a crash could leave
    // the target's name on an empty or partial file.
    if (::fchmod(fd, mode) != 0 || !writeAll(fd, data) || sync(fd) != 0) {
        const int e = errno;
        ::close(fd);
        return failed("write", e);
    }
    if (::close(fd) != 0) return failed("close", errno);
    if (::renameat(dir, tempName.c_str(), dir, target) != 0) return failed("rename", errno);
    sync(dir);  // the rename is durable once the folder is synced
    return true;
}

void removeStaleTemps(int dir, const char* target, const char* label) {
    // closedir() closes the descriptor it was given, so a duplicate is handed over and the
    // caller's `dir` stays open. The duplicate shares its read position with `dir`, hence the
    // rewind.
    const int copy = ::dup(dir);
    if (copy < 0) return;
    DIR* d = ::fdopendir(copy);
    if (!d) {
        ::close(copy);
        return;
    }
    ::rewinddir(d);
    const std::string bare = tempPrefix(target);
    const std::string prefix = bare + ".";
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        // For "settings.xml", "settings.xml.tmp" and "settings.xml.tmp.aB3xY9" match, while
        // "settings.xml.tmp.old" does not, having three characters after the prefix instead of
        // six.
        const bool ours = name == bare || (name.size() == prefix.size() + kTempRandomChars &&
                                           name.compare(0, prefix.size(), prefix) == 0);
        if (ours) names.push_back(name);
    }
    ::closedir(d);
    // Removal waits until the listing is finished, so the folder does not change under readdir().
    for (const std::string& name : names) {
        struct stat st {};
        if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) {
            ::unlinkat(dir, name.c_str(), 0);
        } else {
            logOnce(std::string(label) + ": leaving " + printableText(name) +
                    " in the data folder alone: it is " +
                    (S_ISREG(st.st_mode) ? "another user's file" : kindOf(st.st_mode)));
        }
    }
}

int copyNoReplace(int dir, const char* from, const char* to) {
    const int in = ::openat(dir, from, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (in < 0) return errno;
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int e = S_ISREG(st.st_mode) ? errno : EINVAL;
        ::close(in);
        return e;
    }
    // Readable by this user, whatever the original's bits, so that it can
    // be read back here and by whoever looks at it later.
    const mode_t mode = (st.st_mode & 0777) | 0600;
    // O_EXCL fails with EEXIST when `to` is taken. Up to here a failure leaves `to` alone;
    // afterwards the file is this call's own and undo() may remove it. An original of mode 0440
    // gives 0640 here, less the umask.
    const int out = ::openat(dir, to, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (out < 0) {
        const int e = errno;
        ::close(in);
        return e;
    }
    // `fd` is -1 once the copy's descriptor has been closed, so that it is not closed twice.
    const auto undo = [&](int e, int fd) {
        if (fd >= 0) ::close(fd);
        ::close(in);
        ::unlinkat(dir, to, 0);
        return e;
    };
    std::vector<char> buf(8192);
    for (;;) {
        const ssize_t n = readFull(in, buf.data(), buf.size());
        if (n < 0) return undo(errno, out);
        if (n == 0) break;
        if (!writeAll(out, std::string_view(buf.data(), static_cast<std::size_t>(n))))
            return undo(errno, out);
    }
    if (sync(out) != 0) return undo(errno, out);
    // A file system that stores the file when it is closed (the browser's)
    // reports its failure here.
    if (::close(out) != 0) return undo(errno, -1);
    // What is now at `to` is read back: only a whole, equal copy lets the
    // original go.
    const int check = ::openat(dir, to, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (check < 0) return undo(errno, -1);
    // Differing contents set no errno, so EIO stands for them.
    if (!sameBytes(in, check)) return undo(EIO, check);
    ::close(check);
    ::close(in);
    // The original is removed only when it is still the file that was
    // copied; one put there in between stays, beside the copy.
    struct stat now {};
    // An original that has vanished meanwhile counts as moved, since the copy is already verified.
    if (::fstatat(dir, from, &now, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT ? 0 : errno;
    // Device and inode together identify a file, whatever its name.
    if (now.st_dev != st.st_dev || now.st_ino != st.st_ino) return EBUSY;
    if (::unlinkat(dir, from, 0) != 0) return errno;
    sync(dir);
    return 0;
}

int moveNoReplace(int dir, const char* from, const char* to) {
#if defined(RENAME_NOREPLACE)
    if (::renameat2(dir, from, dir, to, RENAME_NOREPLACE) == 0) return 0;
    // Only these two errors lead on to the fallbacks. Others, such as EEXIST for a taken name, are
    // the answer itself and go back to the caller.
    if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
    // A file system without no-replace renames: link, then unlink.
    if (::linkat(dir, from, dir, to, 0) == 0) {
        ::unlinkat(dir, from, 0);
        sync(dir);
        return 0;
    }
    // Nor hard links (EMLINK is the browser's answer; EPERM that of file
    // systems without links, or of a file another user owns).
    if (errno != EMLINK && errno != EPERM && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
    return copyNoReplace(dir, from, to);
}

FolderLock::FolderLock(int dir, const char* lockName, const char* label) {
    int fd = ::openat(dir, lockName,
                      O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        logOnce(std::string(label) + ": " + lockName + " in the data folder is " +
                kindOf(st.st_mode) + "; locking the folder itself instead");
        ::close(fd);
        fd = -1;
    } else if (fd < 0 && errno == ELOOP) {
        logOnce(std::string(label) + ": " + lockName +
                " in the data folder is a symbolic link; locking the folder itself instead");
    }
    // Reached without a lock file for whatever reason, including a refused creation; flock() works
    // on a folder's descriptor too.
    fd_ = fd >= 0 ? fd : ::dup(dir);
    if (fd_ < 0) return;
    // Waits until the current holder lets go; a signal only interrupts the wait, which is then
    // resumed. The lock is advisory and holds back only those who take it as well.
    while (::flock(fd_, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        logOnce(std::string(label) + ": cannot lock the data folder (" + errorText(errno) +
                "); writing without the lock");
        break;
    }
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);  // releases the lock
}

}  // namespace engine::atomic_file
