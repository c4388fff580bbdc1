// The settings store: an in-memory map of integers, merged into
// "settings.xml" in the data folder under a lock, written crash-safely.
#include "engine/store/settings_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <pugixml.hpp>
#include <sstream>

#include "engine/system/log.h"
#include "engine/trace/trace.h"

namespace engine {

namespace {

constexpr const char* kFileName = "settings.xml";
constexpr const char* kLockName = "settings.xml.lock";
// Temporary files are "settings.xml.tmp.XXXXXX"; the bare name is the one
// earlier versions used.
constexpr const char* kTempName = "settings.xml.tmp";
constexpr std::size_t kTempRandomChars = 6;
constexpr const char* kCorruptName = "settings.xml.corrupt";
constexpr int kMaxCorruptCopies = 1000;

std::string errorText(int e) {
    return std::strerror(e);
}

// What a file type is called in a log line.
const char* kindOf(mode_t mode) {
    if (S_ISLNK(mode)) return "a symbolic link";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a plain file";
}

// Untrusted text made fit for one log line: control bytes escaped, cut at
// `max` bytes with the full length said.
std::string shown(const std::string& s, std::size_t max = 60) {
    std::string out;
    for (std::size_t i = 0; i < s.size() && i < max; ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 || c == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    if (s.size() > max) out += "... (" + std::to_string(s.size()) + " bytes)";
    return out;
}

// A whole attribute as a decimal int: an optional minus sign and digits,
// nothing else (no plus sign, spaces, fraction or out-of-range value).
bool parseInt(const char* text, int& out) {
    const char* end = text + std::strlen(text);
    auto res = std::from_chars(text, end, out);
    return res.ec == std::errc() && res.ptr == end && res.ptr != text;
}

bool writeAll(int fd, const std::string& data) {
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

// The store file as found in the folder.
struct FileRead {
    enum class State { Missing, Ok, Unreadable, NotRegular, TooLarge } state = State::Missing;
    std::string text;
    std::string reason;  // Unreadable: the error; NotRegular: what it is
    mode_t mode = 0600;
};

// Reads "settings.xml" of the folder `dir` without following a link and
// without opening anything but a regular file of at most kMaxFileSize bytes.
FileRead readStoreFile(int dir) {
    FileRead f;
    struct stat st {};
    if (::fstatat(dir, kFileName, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) {
            f.state = FileRead::State::Unreadable;
            f.reason = errorText(errno);
        }
        return f;
    }
    const auto notRegular = [&f](mode_t mode) {
        f.state = FileRead::State::NotRegular;
        f.reason = kindOf(mode);
        return f;
    };
    if (!S_ISREG(st.st_mode)) return notRegular(st.st_mode);
    if (static_cast<std::size_t>(st.st_size) > SettingsStore::kMaxFileSize) {
        f.state = FileRead::State::TooLarge;
        return f;
    }
    const int fd =
        ::openat(dir, kFileName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return f;  // replaced in between; no lock was held
        if (errno == ELOOP) return notRegular(S_IFLNK);
        f.state = FileRead::State::Unreadable;
        f.reason = errorText(errno);
        return f;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return notRegular(st.st_mode);
    }
    f.mode = st.st_mode & 07777;
    char buf[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            f.state = FileRead::State::Unreadable;
            f.reason = errorText(errno);
            ::close(fd);
            return f;
        }
        if (n == 0) break;
        f.text.append(buf, static_cast<std::size_t>(n));
        if (f.text.size() > SettingsStore::kMaxFileSize) {
            f.state = FileRead::State::TooLarge;
            ::close(fd);
            return f;
        }
    }
    ::close(fd);
    f.state = FileRead::State::Ok;
    return f;
}

// Logs `line` the first time it comes up in this process.
void logOnce(const std::string& line) {
    static auto* said = new std::set<std::string>;
    if (said->insert(line).second) log("%s", line.c_str());
}

// Holds the folder's advisory lock while it lives. The lock is on
// "settings.xml.lock"; when that name holds something else (or cannot be
// created, as in a read-only folder) the folder itself is locked instead.
class FolderLock {
public:
    explicit FolderLock(int dir) {
        int fd = ::openat(dir, kLockName,
                          O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
        struct stat st {};
        if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
            logOnce(std::string("settings: ") + kLockName + " in the data folder is " +
                    kindOf(st.st_mode) + "; locking the folder itself instead");
            ::close(fd);
            fd = -1;
        } else if (fd < 0 && errno == ELOOP) {
            logOnce(std::string("settings: ") + kLockName +
                    " in the data folder is a symbolic link; locking the folder itself instead");
        }
        fd_ = fd >= 0 ? fd : ::dup(dir);
        if (fd_ < 0) return;
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno == EINTR) continue;
            logOnce("settings: cannot lock the data folder (" + errorText(errno) +
                    "); writing without the lock");
            break;
        }
    }
    ~FolderLock() {
        if (fd_ >= 0) ::close(fd_);  // releases the lock
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_ = -1;
};

// Removes temporary files that a store killed mid-flush left behind. Runs
// under the lock, so no live flush owns any of them; only regular files of
// this user with the temporary name are removed.
void removeStaleTemps(int dir) {
    const int copy = ::dup(dir);
    if (copy < 0) return;
    DIR* d = ::fdopendir(copy);
    if (!d) {
        ::close(copy);
        return;
    }
    ::rewinddir(d);
    const std::string prefix = std::string(kTempName) + ".";
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        const bool ours = name == kTempName || (name.size() == prefix.size() + kTempRandomChars &&
                                                name.compare(0, prefix.size(), prefix) == 0);
        if (ours) names.push_back(name);
    }
    ::closedir(d);
    for (const std::string& name : names) {
        struct stat st {};
        if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) {
            ::unlinkat(dir, name.c_str(), 0);
        } else {
            logOnce("settings: leaving " + shown(name) + " in the data folder alone: it is " +
                    (S_ISREG(st.st_mode) ? "another user's file" : kindOf(st.st_mode)));
        }
    }
}

// The name of the n-th copy set aside: "settings.xml.corrupt", then ".2"...
std::string corruptName(int n) {
    return n == 1 ? kCorruptName : std::string(kCorruptName) + "." + std::to_string(n);
}

// Moves the store file aside under the first free copy name; never replaces
// an existing copy. Returns the name, or "" with `error` set.
std::string moveAside(int dir, std::string& error) {
    for (int n = 1; n <= kMaxCorruptCopies; ++n) {
        std::string name = corruptName(n);
#if defined(RENAME_NOREPLACE)
        if (::renameat2(dir, kFileName, dir, name.c_str(), RENAME_NOREPLACE) == 0) return name;
        if (errno == EEXIST) continue;
#else
        errno = ENOSYS;  // a C library without no-replace renames
#endif
        if (errno == EINVAL || errno == ENOSYS) {
            // A file system without no-replace renames: link, then unlink.
            if (::linkat(dir, kFileName, dir, name.c_str(), 0) == 0) {
                ::unlinkat(dir, kFileName, 0);
                return name;
            }
            if (errno == EEXIST) continue;
        }
        error = errorText(errno);
        return {};
    }
    error = "too many copies kept already";
    return {};
}

// Writes `text` as a new copy beside the store file. Returns its name, or
// "" with `error` set.
std::string copyAside(int dir, const std::string& text, std::string& error) {
    for (int n = 1; n <= kMaxCorruptCopies; ++n) {
        std::string name = corruptName(n);
        const int fd =
            ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) {
            error = errorText(errno);
            return {};
        }
        const bool ok = writeAll(fd, text) && ::fsync(fd) == 0;
        const int saved = errno;
        ::close(fd);
        if (ok) return name;
        error = errorText(saved);
        ::unlinkat(dir, name.c_str(), 0);
        return {};
    }
    error = "too many copies kept already";
    return {};
}

// Replaces the store file by one holding `data`: a temporary file with a
// unique name, fsync, rename, fsync of the folder. On failure `step` and
// `error` say what failed and the old file is untouched.
bool replaceFile(int dir, const std::string& folder, const std::string& data, mode_t mode,
                 std::string& step, std::string& error) {
    std::string temp = (std::filesystem::path(folder) / kTempName).string() + ".XXXXXX";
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
    if (::fchmod(fd, mode) != 0 || !writeAll(fd, data) || ::fsync(fd) != 0) {
        const int e = errno;
        ::close(fd);
        return failed("write", e);
    }
    if (::close(fd) != 0) return failed("close", errno);
    if (::renameat(dir, tempName.c_str(), dir, kFileName) != 0) return failed("rename", errno);
    ::fsync(dir);  // the rename is durable once the folder is synced
    return true;
}

}  // namespace

SettingsStore* SettingsStore::instance() {
    static SettingsStore store;
    return &store;
}

void SettingsStore::setFailureSink(std::function<void(const std::string&)> sink) {
    failureSink_ = std::move(sink);
}

// Creates the folder, then loads the file under the folder's lock (a damaged
// file may be moved aside, which must not race another process's flush).
void SettingsStore::open(const std::string& folder) {
    values_.clear();
    seen_.clear();
    dirty_.clear();
    keptAside_.clear();
    folder_ = folder;
    path_ = (std::filesystem::path(folder) / kFileName).string();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        log("settings: cannot create data folder %s: %s", folder.c_str(), ec.message().c_str());
        return;
    }
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        log("settings: cannot open data folder %s: %s", folder.c_str(), std::strerror(errno));
        return;
    }
    {
        FolderLock lock(dir);
        const FileRead f = readStoreFile(dir);
        const char* path = path_.c_str();
        std::string error;
        switch (f.state) {
            case FileRead::State::Missing:
                break;  // a first run
            case FileRead::State::Unreadable:
                log("settings: cannot read %s (%s); running on defaults in memory and leaving "
                    "the file as it is",
                    path, f.reason.c_str());
                break;
            case FileRead::State::NotRegular:
                log("settings: %s is %s, not a regular file; running on defaults in memory and "
                    "leaving it as it is",
                    path, f.reason.c_str());
                break;
            case FileRead::State::TooLarge:
            case FileRead::State::Ok: {
                Parsed parsed;
                std::string why = "larger than " + std::to_string(kMaxFileSize) + " bytes";
                if (f.state == FileRead::State::Ok) {
                    parsed = parseEntries(f.text);
                    if (!parsed.problems.empty()) why = parsed.problems.front();
                }
                if (!parsed.document) {
                    const std::string aside = moveAside(dir, error);
                    if (aside.empty()) {
                        log("settings: %s is corrupt (%s); using defaults (could not keep it "
                            "aside: %s)",
                            path, why.c_str(), error.c_str());
                    } else {
                        log("settings: %s is corrupt (%s); using defaults (kept as %s)", path,
                            why.c_str(), aside.c_str());
                    }
                    break;
                }
                values_ = seen_ = parsed.values;
                if (parsed.problems.empty()) break;
                for (const std::string& p : parsed.problems)
                    log("settings: %s: %s; entry ignored", path, p.c_str());
                // Keep the original, then rewrite the file with the good entries.
                const std::string aside = copyAside(dir, f.text, error);
                if (aside.empty()) {
                    log("settings: %s keeps its %zu good entries; could not copy the original "
                        "aside (%s), so it is left as it is",
                        path, parsed.values.size(), error.c_str());
                    break;
                }
                keptAside_ = f.text;
                std::string step;
                const bool rewritten =
                    replaceFile(dir, folder_, serialize(parsed.values), f.mode, step, error);
                const std::string note = rewritten ? "" : " (not rewritten: " + error + ")";
                log("settings: %s keeps its %zu good entries; the original is kept as %s%s", path,
                    parsed.values.size(), aside.c_str(), note.c_str());
                break;
            }
        }
    }
    ::close(dir);
}

int SettingsStore::getIntegerForKey(const std::string& key, int defaultValue) const {
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

void SettingsStore::setIntegerForKey(const std::string& key, int value) {
    values_[key] = value;
    dirty_.insert(key);
    trace::emit(
        "store",
        {{"op", trace::str("set")}, {"key", trace::str(key)}, {"value", trace::num(value)}});
}

bool SettingsStore::fail(const std::string& step, const std::string& reason) {
    const std::string line = "settings: cannot write " + path_ + " (" + step + ": " + reason +
                             "); values kept in memory";
    log("%s", line.c_str());
    if (failureSink_) failureSink_(line);
    trace::emit("store", {{"op", trace::str("flush")},
                          {"ok", trace::boolean(false)},
                          {"error", trace::str(step + ": " + reason)}});
    return false;
}

bool SettingsStore::flush() {
    if (path_.empty()) {
        log("settings: flush before the store was opened; values kept in memory only");
        trace::emit("store", {{"op", trace::str("flush")},
                              {"ok", trace::boolean(false)},
                              {"error", trace::str("not opened")}});
        return false;
    }
    if (dirty_.empty()) {
        // Every change is already in the file; rewriting it from memory
        // could only undo another process's newer values.
        trace::emit("store", {{"op", trace::str("flush")}, {"ok", trace::boolean(true)}});
        return true;
    }
    // A folder deleted while the game runs is made again.
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    if (ec) return fail("create the data folder", ec.message());
    const int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return fail("open the data folder", std::strerror(errno));

    std::string step, error;
    bool ok = false;
    {
        FolderLock lock(dir);
        removeStaleTemps(dir);
        const FileRead f = readStoreFile(dir);
        std::map<std::string, int> disk;
        bool fileIsClean = false;
        // With no file to merge with (a first run, a deleted file or folder,
        // a corrupt file set aside) everything this process knows is written.
        bool writeAllKnown = false;
        switch (f.state) {
            case FileRead::State::Missing:
                writeAllKnown = true;
                break;
            case FileRead::State::Unreadable:
                step = "read";
                error = f.reason + "; the file is left as it is";
                break;
            case FileRead::State::NotRegular:
                step = "read";
                error = std::string("it is ") + f.reason + ", not a regular file; left as it is";
                break;
            case FileRead::State::TooLarge:
            case FileRead::State::Ok: {
                Parsed parsed;
                if (f.state == FileRead::State::Ok) parsed = parseEntries(f.text);
                if (!parsed.document) {
                    const std::string aside = moveAside(dir, error);
                    if (aside.empty()) {
                        step = "keep the corrupt file aside";
                        break;
                    }
                    log("settings: %s is corrupt; kept as %s and replaced", path_.c_str(),
                        aside.c_str());
                    writeAllKnown = true;
                } else {
                    disk = parsed.values;
                    fileIsClean = parsed.problems.empty();
                    if (!fileIsClean && f.text != keptAside_) {
                        for (const std::string& p : parsed.problems)
                            log("settings: %s: %s; entry ignored", path_.c_str(), p.c_str());
                        const std::string aside = copyAside(dir, f.text, error);
                        if (aside.empty()) {
                            step = "copy the damaged file aside";
                            break;
                        }
                        keptAside_ = f.text;
                        log("settings: %s had bad entries; the original is kept as %s",
                            path_.c_str(), aside.c_str());
                    }
                }
                break;
            }
        }
        if (step.empty()) {
            // The file's entries, plus each key set here unless another
            // process changed it since this one last looked.
            std::map<std::string, int> merged = writeAllKnown ? values_ : disk;
            for (const std::string& key : dirty_) {
                const auto onDisk = disk.find(key);
                const auto seen = seen_.find(key);
                const bool changedElsewhere =
                    onDisk != disk.end() && (seen == seen_.end() || seen->second != onDisk->second);
                if (!changedElsewhere || onDisk->second == values_[key]) {
                    merged[key] = values_[key];
                }
            }
            const bool unchanged = fileIsClean && merged == disk;
            ok = unchanged || replaceFile(dir, folder_, serialize(merged), f.mode, step, error);
            if (ok) {
                values_ = merged;
                seen_ = std::move(merged);
                dirty_.clear();
            }
        }
    }
    ::close(dir);
    if (!ok) return fail(step, error);
    trace::emit("store", {{"op", trace::str("flush")}, {"ok", trace::boolean(true)}});
    return true;
}

SettingsStore::Parsed SettingsStore::parseEntries(const std::string& text) {
    Parsed out;
    pugi::xml_document doc;
    const pugi::xml_parse_result result = doc.load_buffer(text.data(), text.size());
    if (!result) {
        out.problems.push_back(std::string("not XML: ") + result.description() + " at byte " +
                               std::to_string(result.offset));
        return out;
    }
    pugi::xml_node root = doc.document_element();
    if (std::strcmp(root.name(), "settings") != 0) {
        out.problems.push_back(root ? "the root element is <" + shown(root.name()) +
                                          ">, not <settings>"
                                    : std::string("no root element"));
        return out;
    }
    out.document = true;
    int index = 0;
    for (pugi::xml_node n : root.children()) {
        if (n.type() != pugi::node_element) continue;
        ++index;
        const std::string where = "entry " + std::to_string(index);
        pugi::xml_attribute key = n.attribute("key");
        pugi::xml_attribute value = n.attribute("value");
        int v = 0;
        if (std::strcmp(n.name(), "int") != 0) {
            out.problems.push_back(where + " is <" + shown(n.name()) + ">, not <int>");
        } else if (!key) {
            out.problems.push_back(where + " has no key");
        } else if (!value) {
            out.problems.push_back(where + " (\"" + shown(key.value()) + "\") has no value");
        } else if (!parseInt(value.value(), v)) {
            out.problems.push_back(where + " (\"" + shown(key.value()) + "\"): \"" +
                                   shown(value.value()) + "\" is not a whole number in int range");
        } else if (out.values.count(key.value()) != 0) {
            out.problems.push_back(where + " (\"" + shown(key.value()) +
                                   "\") repeats a key; the first one is kept");
        } else {
            out.values[key.value()] = v;
        }
    }
    return out;
}

bool SettingsStore::parse(const std::string& text, std::map<std::string, int>& out) {
    Parsed parsed = parseEntries(text);
    if (!parsed.document || !parsed.problems.empty()) return false;
    out = std::move(parsed.values);
    return true;
}

std::string SettingsStore::serialize(const std::map<std::string, int>& values) {
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "utf-8";
    pugi::xml_node root = doc.append_child("settings");
    for (const auto& [key, value] : values) {
        pugi::xml_node n = root.append_child("int");
        n.append_attribute("key") = key.c_str();
        n.append_attribute("value") = value;
    }
    std::ostringstream out;
    doc.save(out, "  ");
    return out.str();
}

void SettingsStore::reset() {
    folder_.clear();
    path_.clear();
    values_.clear();
    seen_.clear();
    dirty_.clear();
    keptAside_.clear();
}

}  // namespace engine
