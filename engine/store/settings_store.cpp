// The settings store: an in-memory map of integers, merged into
// "settings.xml" in the data folder under a lock, written crash-safely.
#include "engine/store/settings_store.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <pugixml.hpp>
#include <sstream>

#include "engine/system/atomic_file.h"
#include "engine/system/log.h"
#include "engine/trace/trace.h"

namespace engine {

namespace {

constexpr const char* kFileName = "settings.xml";
constexpr const char* kLockName = "settings.xml.lock";
constexpr const char* kLabel = "settings";
constexpr const char* kCorruptName = "settings.xml.corrupt";
constexpr int kMaxCorruptCopies = 1000;

using atomic_file::errorText;
using atomic_file::writeAll;
using FileRead = atomic_file::ReadResult;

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

FileRead readStoreFile(int dir) {
    return atomic_file::readRegular(dir, kFileName, SettingsStore::kMaxFileSize);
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
        if (::renameat2(dir, kFileName, dir, name.c_str(), RENAME_NOREPLACE) == 0) return name;
        if (errno == EEXIST) continue;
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

// Replaces the store file by one holding `data` (see atomic_file::replace).
bool replaceFile(int dir, const std::string& folder, const std::string& data, mode_t mode,
                 std::string& step, std::string& error) {
    return atomic_file::replace(dir, folder, kFileName, data, mode, step, error);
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
        atomic_file::FolderLock lock(dir, kLockName, kLabel);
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
        atomic_file::FolderLock lock(dir, kLockName, kLabel);
        atomic_file::removeStaleTemps(dir, kFileName, kLabel);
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
