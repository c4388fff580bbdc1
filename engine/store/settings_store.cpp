// The settings store: an in-memory map of integers, merged into
// "settings.xml" in the data folder under a lock, written crash-safely.
#include "engine/store/settings_store.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <pugixml.hpp>
#include <sstream>
#include <string_view>
#include <utility>

#include "engine/system/atomic_file.h"
#include "engine/system/log.h"
#include "engine/system/text_format.h"
#include "engine/trace/trace.h"

namespace engine {

namespace {

// All names here are relative to the open data folder, whose descriptor is passed around as `dir`.
// The lock has a file of its own, since settings.xml is itself moved aside or replaced while the
// lock is held, and a lock on it would go away with the old file.
constexpr const char* kFileName = "settings.xml";
constexpr const char* kLockName = "settings.xml.lock";
constexpr const char* kLabel = "settings";
constexpr const char* kCorruptName = "settings.xml.corrupt";
// Counts all copies, the one without a number included.
constexpr int kMaxCorruptCopies = SettingsStore::kMaxKeptCopies;

using atomic_file::errorText;
using atomic_file::writeAll;
using FileRead = atomic_file::ReadResult;

// A whole attribute as a decimal int: an optional minus sign and digits,
// nothing else (no plus sign, spaces, fraction or out-of-range value).
bool parseInt(const char* text, int& out) {
    const char* end = text + std::strlen(text);
    auto res = std::from_chars(text, end, out);
    // from_chars stops at the first character it cannot use, so the text is accepted only when the
    // stop is its very end: "12" passes, "12a" and "3.5" stop early, "+5" fails at once and
    // 2147483648 is out of range for a 32-bit int.
    return res.ec == std::errc() && res.ptr == end && res.ptr != text;
}

FileRead readStoreFile(int dir) {
    return atomic_file::readRegular(dir, kFileName, SettingsStore::kMaxFileSize);
}

// The name of the n-th copy set aside: "settings.xml.corrupt", then ".2"...
std::string corruptName(int n) {
    return n == 1 ? kCorruptName : std::string(kCorruptName) + "." + std::to_string(n);
}

// The copy name to reuse once every one is taken: the oldest by its
// modification time (the lowest number among equals). Empty when none of
// them is a regular file (something else was planted at every name).
std::string oldestCopy(int dir) {
    std::string oldest;
    timespec oldestTime{};
    for (int n = 1; n <= kMaxCorruptCopies; ++n) {
        const std::string name = corruptName(n);
        struct stat st {};
        // A symbolic link is looked at itself, not followed, so a link under a copy name is
        // skipped like a folder and is never picked for overwriting.
        if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        const timespec t = st.st_mtim;
        // Strictly older only, with nanoseconds deciding within the same second; this is what
        // keeps the lowest number among equal times.
        if (oldest.empty() || t.tv_sec < oldestTime.tv_sec ||
            (t.tv_sec == oldestTime.tv_sec && t.tv_nsec < oldestTime.tv_nsec)) {
            oldest = name;
            oldestTime = t;
        }
    }
    return oldest;
}

// Moves the store file aside under the first free copy name, or over the
// oldest copy once all are taken. Returns the name, or "" with `error` set.
std::string moveAside(int dir, std::string& error) {
    // The loop goes on only for a name that is taken. With "settings.xml.corrupt" present and ".2"
    // free, the second pass moves the file to ".2"; any error other than EEXIST would not be cured
    // by another name, so it ends the search.
    for (int n = 1; n <= kMaxCorruptCopies; ++n) {
        std::string name = corruptName(n);
        const int e = atomic_file::moveNoReplace(dir, kFileName, name.c_str());
        if (e == 0) return name;
        if (e == EEXIST) continue;
        error = e == EBUSY ? "the file was replaced while it was being copied aside" : errorText(e);
        return {};
    }
    std::string oldest = oldestCopy(dir);
    if (oldest.empty()) {
        error = "every copy name is taken by something that is not a plain file";
        return {};
    }
    if (::renameat(dir, kFileName, dir, oldest.c_str()) != 0) {
        error = errorText(errno);
        return {};
    }
    return oldest;
}

// Writes `text` as a new copy beside the store file, or over the oldest copy
// once all are taken. Returns its name, or "" with `error` set.
std::string copyAside(int dir, const std::string& folder, const std::string& text,
                      std::string& error) {
    for (int n = 1; n <= kMaxCorruptCopies; ++n) {
        std::string name = corruptName(n);
        // O_EXCL makes the call create the file or fail, so an existing copy is never written over
        // here, even if it appears between two passes. The mode lets only the owner read the copy.
        const int fd =
            ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) {
            error = errorText(errno);
            return {};
        }
        bool ok = writeAll(fd, text) && atomic_file::sync(fd) == 0;
        // Taken before close and unlinkat, either of which may change errno. If the write or sync
        // failed, this earlier error is the one reported, even when close fails as well.
        int saved = errno;
        // A file system that stores the file when it is closed (the
        // browser's) reports its failure here.
        if (::close(fd) != 0 && ok) {
            ok = false;
            saved = errno;
        }
        if (ok) return name;
        // A half-written copy is removed, so it neither uses up a copy name nor passes for the
        // whole original.
        error = errorText(saved);
        ::unlinkat(dir, name.c_str(), 0);
        return {};
    }
    std::string oldest = oldestCopy(dir);
    if (oldest.empty()) {
        error = "every copy name is taken by something that is not a plain file";
        return {};
    }
    std::string step;
    if (!atomic_file::replace(dir, folder, oldest.c_str(), text, 0600, step, error)) {
        error = step + ": " + error;
        return {};
    }
    return oldest;
}

// Replaces the store file by one holding `data` (see atomic_file::replace).
bool replaceFile(int dir, const std::string& folder, const std::string& data, mode_t mode,
                 std::string& step, std::string& error) {
    return atomic_file::replace(dir, folder, kFileName, data, mode, step, error);
}

}  // namespace

SettingsStore* SettingsStore::instance() {
    // Built on the first call and destroyed at program exit, where the destructor lets the writer
    // thread finish its saves.
    static SettingsStore store;
    return &store;
}

void SettingsStore::setFailureSink(std::function<void(const std::string&)> sink) {
    failureSink_ = std::move(sink);
}

// The rule is not stored in the file. It must be set before open() if repeated entries of a
// Largest key are to be resolved by it on loading, since open() hands the rules of that moment to
// the parser.
void SettingsStore::registerKey(const std::string& key, MergeRule rule) {
    rules_[key] = rule;
}

// A key belongs to this game when it was registered or has been set since the last reset(). Keys
// that were only read from the file are foreign and may be dropped when space runs out.
bool SettingsStore::Job::isOwnKey(const std::string& key) const {
    return rules.count(key) != 0 || written.count(key) != 0;
}

SettingsStore::Job SettingsStore::ownKeys() const {
    Job job;
    job.rules = rules_;
    job.written = written_;
    return job;
}

// Returns the file text for `values`, leaving out foreign entries if it would be too large. On
// success `values` matches the returned text; on nullopt, when the game's own entries alone do not
// fit, it is left unchanged. With own key "m" and foreign "a" and "z", "z" goes first, then "a",
// and "m" never.
std::optional<std::string> SettingsStore::serializeWithinLimit(std::map<std::string, int>& values,
                                                               const Job& own) const {
    std::string text = serialize(values);
    if (text.size() <= kMaxFileSize) return text;
    // Each entry's share of the text, as serialize() writes it.
    const auto entrySize = [](const std::string& key, int value) {
        return serialize({{key, value}}).size() - serialize({}).size() + 2;
    };
    std::size_t size = text.size();
    std::vector<std::string> dropped;
    // Foreign entries go last-key first, so the choice does not depend on
    // the order they were read in.
    for (auto it = values.rbegin(); it != values.rend() && size > kMaxFileSize; ++it) {
        if (own.isOwnKey(it->first)) continue;
        const std::size_t share = entrySize(it->first, it->second);
        // The size is unsigned, so a share larger than the rest must give 0 instead of wrapping
        // round to a huge number.
        size = share < size ? size - share : 0;
        dropped.push_back(it->first);
    }
    std::map<std::string, int> kept = values;
    for (const std::string& key : dropped) kept.erase(key);
    text = serialize(kept);
    // The estimate is exact for the writer's format; trim further if not.
    for (auto it = kept.rbegin(); text.size() > kMaxFileSize && it != kept.rend();) {
        if (own.isOwnKey(it->first)) {
            ++it;
            continue;
        }
        dropped.push_back(it->first);
        // A reverse iterator's base() is one past its element, so next(it).base() is the element
        // itself. With keys a, b, c and `it` on c, c is erased, erase returns end(), and the
        // reverse iterator made from that stands on b, the next one to look at.
        it = decltype(it)(kept.erase(std::next(it).base()));
        text = serialize(kept);
    }
    if (text.size() > kMaxFileSize) return std::nullopt;
    for (const std::string& key : dropped) {
        log("settings: dropped \"%s\" = %d, a key this game does not use, to keep %s within %zu "
            "bytes",
            printableText(key).c_str(), values[key], path_.c_str(), kMaxFileSize);
    }
    // Only now, because the log lines above still need the dropped values.
    values = std::move(kept);
    return text;
}

// Runs the store without a file. `why` must not be empty: startJob() takes an empty path with an
// empty reason as a store that was never opened, and reports it differently.
void SettingsStore::openInMemory(const std::string& why) {
    stopWriter();
    values_.clear();
    seen_.clear();
    dirty_.clear();
    keptAside_.clear();
    folder_.clear();
    path_.clear();
    inMemoryReason_ = why;
}

// Creates the folder, then loads the file under the folder's lock (a damaged
// file may be moved aside, which must not race another process's flush).
void SettingsStore::open(const std::string& folder) {
    // The writer thread uses the members cleared below, so it must end first. Saves already asked
    // for still go to the old folder; changes never asked to be saved are discarded. Later saves
    // run inline until startWriter() is called again.
    stopWriter();
    values_.clear();
    seen_.clear();
    dirty_.clear();
    keptAside_.clear();
    inMemoryReason_.clear();
    folder_ = folder;
    path_ = (std::filesystem::path(folder) / kFileName).string();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        log("settings: cannot create data folder %s: %s", folder.c_str(), ec.message().c_str());
        // The path stays set, so the store counts as opened: later saves try to create the folder
        // again, and values are kept in memory until one succeeds.
        return;
    }
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        log("settings: cannot open data folder %s: %s", folder.c_str(), std::strerror(errno));
        return;
    }
    {
        // Held from the read to the rewrite, so no process using the same lock can change the file
        // in between. The inner block releases it before the folder is closed.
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
                // A file over the limit is never parsed, so it goes the way of an unreadable
                // document: moved aside whole, with the game on defaults.
                Parsed parsed;
                std::string why = "larger than " + std::to_string(kMaxFileSize) + " bytes";
                if (f.state == FileRead::State::Ok) {
                    parsed = parseEntries(f.text, rules_);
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
                // Both maps start equal. values_ is what the game reads and changes, while seen_
                // keeps what the file held, so that a later save can tell another process's change
                // from our own.
                values_ = seen_ = parsed.values;
                if (parsed.problems.empty()) break;
                for (const std::string& p : parsed.problems)
                    log("settings: %s: %s", path, p.c_str());
                // Keep the original, then rewrite the file with the good entries.
                const std::string aside = copyAside(dir, folder_, f.text, error);
                // Without a copy the file is not rewritten, as that would destroy the only record
                // of the bad entries. The good ones are still used in memory.
                if (aside.empty()) {
                    log("settings: %s keeps its %zu good entries; could not copy the original "
                        "aside (%s), so it is left as it is",
                        path, parsed.values.size(), error.c_str());
                    break;
                }
                // Remembers the exact damaged text. If the rewrite below fails, the next save
                // meets the same bytes and does not use up another copy name for them.
                keptAside_ = f.text;
                std::string step;
                std::map<std::string, int> kept = parsed.values;
                const std::optional<std::string> text = serializeWithinLimit(kept, ownKeys());
                const bool rewritten =
                    text && replaceFile(dir, folder_, *text, f.mode, step, error);
                // `kept` may lack foreign entries that were dropped for size, so memory follows
                // what was really written.
                if (rewritten) values_ = seen_ = kept;
                const std::string note =
                    rewritten
                        ? ""
                        : " (not rewritten: " + (text ? error : std::string("too large")) + ")";
                log("settings: %s keeps its %zu good entries; the original is kept as %s%s", path,
                    parsed.values.size(), aside.c_str(), note.c_str());
                break;
            }
        }
    }
    ::close(dir);
}

int SettingsStore::getIntegerForKey(const std::string& key, int defaultValue) const {
    // A finishing save replaces the whole map, possibly on the writer thread, so reads need the
    // lock too.
    std::lock_guard<std::mutex> hold(state_);
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

void SettingsStore::setIntegerForKey(const std::string& key, int value) {
    {
        std::lock_guard<std::mutex> hold(state_);
        values_[key] = value;
        // Marked even when the value is the same as before; writeJob() finds out whether the file
        // really has to change. A save empties dirty_, but written_ keeps the key, as it also
        // tells which entries are the game's own.
        dirty_.insert(key);
        written_.insert(key);
    }
    trace::emit(
        "store",
        {{"op", trace::str("set")}, {"key", trace::str(key)}, {"value", trace::num(value)}});
}

// Reports a failed save to the log, the sink and the trace, and returns false for the caller's
// convenience. `traceFlush` is false for deferred saves, whose flush event save() has already
// emitted. The failing state lasts until a later save succeeds.
bool SettingsStore::fail(const std::string& step, const std::string& reason, std::size_t unsaved,
                         bool traceFlush) {
    const std::string what = path_.empty() ? std::string("the settings") : path_;
    const std::string line =
        "settings: cannot write " + what + " (" + step + ": " + reason + "); values kept in memory";
    log("%s", line.c_str());
    if (failureSink_) failureSink_(line);
    if (traceFlush) {
        trace::emit("store", {{"op", trace::str("flush")},
                              {"ok", trace::boolean(false)},
                              {"error", trace::str(step + ": " + reason)}});
    }
    trace::emit("store", {{"op", trace::str("save_failed")},
                          {"error", trace::str(step + ": " + reason)},
                          {"unsaved", trace::num(static_cast<double>(unsaved))}});
    failing_ = true;
    return false;
}

void SettingsStore::report(const Outcome& o) {
    // Tested before `ok`, since a store that was never opened is not a failed write: it neither
    // calls the sink nor sets the failing state.
    if (o.notOpened) {
        log("settings: flush before the store was opened; values kept in memory only");
        trace::emit("store", {{"op", trace::str("flush")},
                              {"ok", trace::boolean(false)},
                              {"error", trace::str("not opened")}});
        return;
    }
    if (!o.ok) {
        fail(o.step, o.error, o.unsaved, true);
        return;
    }
    trace::emit("store", {{"op", trace::str("flush")}, {"ok", trace::boolean(true)}});
    savedAgain();
}

bool SettingsStore::lastSaveFailed() const {
    return failing_;
}

// Blocks until the values are written or the attempt has failed. With a writer thread the save is
// queued and awaited, and its outcome is read from failing_ after waitForSaves() has reported it.
// save() calls flush() only without a writer, so the two do not call each other in a circle.
bool SettingsStore::flush() {
    if (background_) {
        save();
        waitForSaves();
        return !failing_;
    }
    const Outcome o = runFlush();
    report(o);
    return o.ok;
}

// One save in three steps: copy the state under the lock, merge and write with no lock on the
// state, then bring the result back under the lock. The game can thus go on reading and setting
// values during slow disk work. The outcome is only returned, because this may run on the writer
// thread.
SettingsStore::Outcome SettingsStore::runFlush() {
    Outcome out;
    Job job;
    if (!startJob(job, out)) return out;
    out.ok = writeJob(job, out.step, out.error);
    finishJob(job, out, false);
    return out;
}

// Takes the snapshot a save works on. False means there is nothing to write, which is not always
// an error: `out.ok` is true when no key has changed, and false when there is no data folder.
bool SettingsStore::startJob(Job& job, Outcome& out) {
    // Takes state_ itself, so it must be called before the lock below; the mutex is not recursive.
    const auto unsaved = [this] {
        std::lock_guard<std::mutex> hold(state_);
        return dirty_.size();
    };
    if (path_.empty()) {
        out.notOpened = inMemoryReason_.empty();
        out.step = "no data folder";
        out.error = inMemoryReason_;
        out.unsaved = unsaved();
        return false;
    }
    std::lock_guard<std::mutex> hold(state_);
    // Every change is already in the file; rewriting it from memory
    // could only undo another process's newer values.
    if (dirty_.empty()) {
        out.ok = true;
        return false;
    }
    job.values = values_;
    job.seen = seen_;
    // The changed keys now belong to the job. The clear gives the moved-from set a known empty
    // state, and keys set from here on are collected for the next save. If this one fails,
    // finishJob() puts the job's keys back.
    job.dirty = std::move(dirty_);
    dirty_.clear();
    job.keptAside = keptAside_;
    job.rules = rules_;
    job.written = written_;
    return true;
}

void SettingsStore::finishJob(Job& job, Outcome& out, bool undoAside) {
    std::lock_guard<std::mutex> hold(state_);
    // A copy aside that was never committed does not count as kept.
    if (out.ok || !undoAside) keptAside_ = job.keptAside;
    if (out.ok) {
        // The merged file, and what the game set while it was written
        // (those keys go with the next save).
        std::map<std::string, int> now = job.values;
        // Example: the job wrote a = 5 while the game set a = 7. values_ gets 7, seen_ gets 5 and
        // "a" stays dirty, so the next save finds 5 on disk as expected and writes 7. Without this
        // line the 7 would be lost.
        for (const std::string& key : dirty_) now[key] = values_[key];
        seen_ = std::move(job.values);
        values_ = std::move(now);
    } else {
        // Added to the set instead of replacing it, since it may hold keys set during the write.
        // The values themselves never left values_.
        dirty_.insert(job.dirty.begin(), job.dirty.end());
        out.unsaved = dirty_.size();
    }
}

// With a callback set and a folder open, save() only calls it. The merge is then done by
// beginSave() and settled by endSave(). An empty function goes back to saving directly.
void SettingsStore::deferCommits(std::function<void()> ask) {
    commitAsk_ = std::move(ask);
}

// First half of a deferred save: merges and writes the file, but leaves values_ and seen_ alone
// until endSave() tells whether the commit worked. Returns true also when nothing had to be
// written.
bool SettingsStore::beginSave() {
    pending_.reset();
    begun_ = Outcome{};
    Outcome& out = *begun_;
    Job job;
    if (!startJob(job, out)) return out.ok;
    out.ok = writeJob(job, out.step, out.error);
    if (!out.ok) {
        finishJob(job, out, true);
        return false;
    }
    // The changed keys now live only in the pending job, so endSave() must come before the next
    // beginSave(), which would discard them together with the job.
    pending_ = std::move(job);
    return true;
}

// Second half of a deferred save. A pending job is finished as saved, or its keys become dirty
// again when `committed` is false. With no pending job, beginSave() had nothing to write or had
// already failed; its own outcome then stands and `committed` is not looked at.
void SettingsStore::endSave(bool committed, const std::string& error) {
    Outcome out;
    if (!begun_) {
        // The transaction failed before the merge: nothing was saved.
        out.step = "commit";
        out.error = error;
        std::lock_guard<std::mutex> hold(state_);
        out.unsaved = dirty_.size();
    } else if (pending_) {
        out = *begun_;
        out.ok = committed;
        if (!committed) {
            out.step = "commit";
            out.error = error;
        }
        finishJob(*pending_, out, true);
        pending_.reset();
    } else {
        out = *begun_;
    }
    begun_.reset();
    tell(out);
}

void SettingsStore::tell(const Outcome& o) {
    if (o.notOpened) return;
    if (!o.ok) {
        fail(o.step, o.error, o.unsaved, false);
        return;
    }
    savedAgain();
}

// Speaks only on the change from failing to working, so ordinary saves stay quiet.
void SettingsStore::savedAgain() {
    if (!failing_) return;
    failing_ = false;
    log("settings: %s saved again", path_.c_str());
    trace::emit("store", {{"op", trace::str("saved_again")}});
}

// Works on the job's own copies and does not take state_. `step` must come in empty: besides
// naming the failed step, it is the sign further down that the merge may go ahead.
bool SettingsStore::writeJob(Job& job, std::string& step, std::string& error) const {
    // A folder deleted while the game runs is made again.
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    if (ec) {
        step = "create the data folder";
        error = ec.message();
        return false;
    }
    const int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        step = "open the data folder";
        error = std::strerror(errno);
        return false;
    }
    bool ok = false;
    {
        atomic_file::FolderLock lock(dir, kLockName, kLabel);
        // Done under the lock, when no other process using it can be in the middle of a
        // replacement whose temporary file is still needed.
        atomic_file::removeStaleTemps(dir, kFileName, kLabel);
        const FileRead f = readStoreFile(dir);
        std::map<std::string, int> disk;
        // Stays false for a missing or damaged file, so that one is written even if the merged
        // values equal the entries read from it.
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
                if (f.state == FileRead::State::Ok) parsed = parseEntries(f.text, job.rules);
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
                    // Text equal to the copy already kept was set aside by an earlier attempt, so
                    // it is neither reported nor copied again.
                    if (!fileIsClean && f.text != job.keptAside) {
                        for (const std::string& p : parsed.problems)
                            log("settings: %s: %s", path_.c_str(), p.c_str());
                        const std::string aside = copyAside(dir, folder_, f.text, error);
                        if (aside.empty()) {
                            step = "copy the damaged file aside";
                            break;
                        }
                        // Noted in the job only; finishJob() decides whether the store remembers
                        // it.
                        job.keptAside = f.text;
                        log("settings: %s had bad entries; the original is kept as %s",
                            path_.c_str(), aside.c_str());
                    }
                }
                break;
            }
        }
        if (step.empty()) {
            // The file's entries, plus each key set here unless another
            // process changed it since this one last looked; a Largest key
            // takes the larger of the two.
            std::map<std::string, int> merged = writeAllKnown ? job.values : disk;
            for (const std::string& key : job.dirty) {
                const auto onDisk = disk.find(key);
                const auto seen = job.seen.find(key);
                const auto rule = job.rules.find(key);
                const int mine = job.values[key];
                if (rule != job.rules.end() && rule->second == MergeRule::Largest) {
                    merged[key] = onDisk == disk.end() ? mine : std::max(mine, onDisk->second);
                    continue;
                }
                // A key that is missing from the file does not count as changed elsewhere, so our
                // value is written again. A key on disk that was never seen here does count, and
                // the file's value wins.
                const bool changedElsewhere =
                    onDisk != disk.end() &&
                    (seen == job.seen.end() || seen->second != onDisk->second);
                if (!changedElsewhere || onDisk->second == mine) merged[key] = mine;
            }
            // Spares the disk a write when the file is whole and already says the same.
            const bool unchanged = fileIsClean && merged == disk;
            if (unchanged) {
                ok = true;
            } else if (const std::optional<std::string> text = serializeWithinLimit(merged, job)) {
                ok = replaceFile(dir, folder_, *text, f.mode, step, error);
            } else {
                step = "write";
                error = "the game's own entries alone are larger than " +
                        std::to_string(kMaxFileSize) + " bytes";
            }
            // The merged map goes back to finishJob(), which is how values set by other processes
            // reach the game.
            if (ok) job.values = std::move(merged);
        }
    }
    ::close(dir);
    return ok;
}

// Asks for a save in one of three ways: through the commit callback, at once on this thread, or by
// waking the writer. Only the second has the result on return; the others report it later.
void SettingsStore::save() {
    if (commitAsk_ && !path_.empty()) {
        // Asked for now, merged and committed later: traced where a save
        // is made at once, so a run's events keep their order.
        trace::emit("store", {{"op", trace::str("flush")}, {"ok", trace::boolean(true)}});
        commitAsk_();
        return;
    }
    if (!background_) {
        flush();
        return;
    }
    {
        std::lock_guard<std::mutex> hold(queue_);
        // asked_ and done_ are running counts, and the writer has work while asked_ is the larger.
        ++asked_;
    }
    wake_.notify_one();
    // Reports saves that have finished so far; the one just asked for is usually told by a later
    // call.
    poll();
}

void SettingsStore::startWriter() {
    if (background_) return;
    {
        std::lock_guard<std::mutex> hold(queue_);
        // A previous stopWriter() leaves this true, and the new thread would end as soon as it had
        // no work.
        stopping_ = false;
    }
    background_ = true;
    writer_ = std::thread([this] { writerLoop(); });
}

void SettingsStore::writerLoop() {
    std::unique_lock<std::mutex> hold(queue_);
    for (;;) {
        wake_.wait(hold, [this] { return asked_ > done_ || stopping_; });
        // Ends only when every save asked for is done, so a stop never drops a queued one.
        if (asked_ == done_) return;  // stopping, nothing left
        // Saves asked for while this one runs go together in the next.
        const std::uint64_t upTo = asked_;
        // Released during the disk work, or save() on the game's thread would block for the whole
        // write.
        hold.unlock();
        Outcome o = runFlush();
        hold.lock();
        results_.push_back(std::move(o));
        done_ = upTo;
        finished_.notify_all();
    }
}

void SettingsStore::waitForSaves() {
    if (background_) {
        std::unique_lock<std::mutex> hold(queue_);
        // Fixed at the call, so saves asked for by others meanwhile do not lengthen the wait.
        const std::uint64_t upTo = asked_;
        finished_.wait(hold, [&] { return done_ >= upTo; });
    }
    poll();
}

// Reports finished saves on the calling thread, so the writer itself never calls the failure sink
// or touches failing_. The results are swapped out first: a sink that calls save() would otherwise
// lock queue_ a second time and hang.
void SettingsStore::poll() {
    std::vector<Outcome> told;
    {
        std::lock_guard<std::mutex> hold(queue_);
        told.swap(results_);
    }
    for (const Outcome& o : told) report(o);
}

void SettingsStore::stopWriter() {
    if (!background_) return;
    {
        std::lock_guard<std::mutex> hold(queue_);
        stopping_ = true;
    }
    wake_.notify_one();
    writer_.join();
    background_ = false;
    poll();
}

SettingsStore::~SettingsStore() {
    // Destroying a std::thread that is still joinable ends the program, so the writer must be
    // joined here.
    stopWriter();
}

namespace {

// Where the text of a tag that starts at `at` ends (one past its '>'),
// quoted attribute values skipped; npos when the text ends first.
std::size_t tagEnd(std::string_view text, std::size_t at) {
    char quote = 0;
    for (std::size_t i = at + 1; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            // Only the quote that opened the value closes it, and a '>' inside is plain text: in
            // <int key="a>b"/> the tag ends at the last character. As the result is one past '>',
            // callers find the '/' of a self-closing tag at end - 2.
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '<') {
            return std::string_view::npos;  // a tag inside a tag: damage
        } else if (c == '>') {
            return i + 1;
        }
    }
    return std::string_view::npos;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Skips white space, comments and processing instructions from `at`.
// Returns npos when one of them is cut short.
std::size_t skipMisc(std::string_view text, std::size_t at) {
    while (at < text.size()) {
        if (isSpace(text[at])) {
            ++at;
        } else if (text.compare(at, 4, "<!--") == 0) {
            // Comments are tested before other "<!" markup because they may hold quotes, '<' or
            // '>', which tagEnd() would misread.
            const std::size_t end = text.find("-->", at + 4);
            if (end == std::string_view::npos) return end;
            at = end + 3;
        } else if (text.compare(at, 2, "<?") == 0 || text.compare(at, 2, "<!") == 0) {
            const std::size_t end = tagEnd(text, at);
            if (end == std::string_view::npos) return end;
            at = end;
        } else {
            break;
        }
    }
    return at;
}

// The part of a damaged document that can be trusted: "<settings>" and its
// children up to the first one that is not complete and well formed,
// closed again. Empty when not even the root's start tag is whole.
std::string salvageablePart(std::string_view text) {
    std::size_t at = skipMisc(text, 0);
    // The character after the name must be a space or '>', so that a longer name such as
    // <settingsX> is not taken for the root.
    if (at == std::string_view::npos || text.compare(at, 9, "<settings") != 0 ||
        at + 9 >= text.size() || !(isSpace(text[at + 9]) || text[at + 9] == '>'))
        return {};
    std::size_t end = tagEnd(text, at);
    if (end == std::string_view::npos || text[end - 2] == '/') return {};
    std::string kept = "<settings>";
    for (at = end;;) {
        at = skipMisc(text, at);
        if (at == std::string_view::npos || at >= text.size() || text[at] != '<' ||
            text.compare(at, 2, "</") == 0)
            break;
        end = tagEnd(text, at);
        if (end == std::string_view::npos) break;
        if (text[end - 2] != '/') {
            // <int ...></int> is well formed too; anything more is damage.
            std::size_t nameEnd = at + 1;
            while (nameEnd < end - 1 && !isSpace(text[nameEnd])) ++nameEnd;
            const std::string close =
                "</" + std::string(text.substr(at + 1, nameEnd - at - 1)) + ">";
            if (text.compare(end, close.size(), close) != 0) break;
            end += close.size();
        }
        const std::string_view element = text.substr(at, end - at);
        // tagEnd() only finds where a tag ends; loading the element on its own also catches faults
        // inside it, such as a malformed attribute.
        pugi::xml_document one;
        if (!one.load_buffer(element.data(), element.size())) break;
        kept.append(element);
        at = end;
    }
    return kept + "</settings>";
}

// The root element followed by anything but comments, processing
// instructions and white space: the offset of what follows, or -1.
std::ptrdiff_t trailingContent(const pugi::xml_document& doc, const pugi::xml_node& root) {
    // pugixml loads text with several top-level elements without an error, so content after the
    // root has to be looked for here.
    for (pugi::xml_node n = root.next_sibling(); n; n = n.next_sibling()) {
        if (n.type() == pugi::node_element || n.type() == pugi::node_pcdata ||
            n.type() == pugi::node_cdata)
            return n.offset_debug();
    }
    (void)doc;
    return -1;
}

}  // namespace

// The result has three grades: no `document` means nothing is usable, `document` with problems
// means the good entries were kept, and `document` without problems is a clean file. open() and
// writeJob() choose by these between moving the file aside, copying it and leaving it.
SettingsStore::Parsed SettingsStore::parseEntries(const std::string& text, const Rules& rules) {
    Parsed out;
    // A NUL byte ends what can be trusted.
    const std::size_t nul = text.find('\0');
    const std::string_view trusted(text.data(), nul == std::string::npos ? text.size() : nul);
    std::string damage;
    if (nul != std::string::npos) damage = "a NUL byte at byte " + std::to_string(nul);

    pugi::xml_document doc;
    pugi::xml_parse_result result = doc.load_buffer(trusted.data(), trusted.size());
    std::string salvaged;
    if (result) {
        const pugi::xml_node root = doc.document_element();
        if (root && std::strcmp(root.name(), "settings") == 0) {
            const std::ptrdiff_t after = trailingContent(doc, root);
            if (after >= 0 && damage.empty())
                damage = "more after </settings> at byte " + std::to_string(after);
        }
    } else {
        salvaged = salvageablePart(trusted);
        const std::string why =
            std::string(result.description()) + " at byte " + std::to_string(result.offset);
        // This also reloads `doc` with the salvaged text, which the code below then reads. Salvage
        // without a single entry counts as no document, so the whole file is moved aside and not
        // replaced by an empty one.
        if (salvaged.empty() || !doc.load_buffer(salvaged.data(), salvaged.size()) ||
            !doc.document_element().first_child()) {
            out.problems.push_back((damage.empty() ? "not XML: " + why : damage) +
                                   (salvaged.empty() ? "" : "; no complete entry before it"));
            return out;
        }
        if (damage.empty()) damage = why;
    }
    // A missing root is an empty node, whose name is "" in pugixml, so it fails the comparison
    // too.
    pugi::xml_node root = doc.document_element();
    if (std::strcmp(root.name(), "settings") != 0) {
        out.problems.push_back(root ? "the root element is <" + printableText(root.name()) +
                                          ">, not <settings>"
                                    : std::string("no root element"));
        return out;
    }
    out.document = true;
    int index = 0;
    for (pugi::xml_node n : root.children()) {
        if (n.type() != pugi::node_element) continue;
        // Counts elements of any name, so the number in a message is the element's place under the
        // root.
        ++index;
        const std::string where = "entry " + std::to_string(index);
        pugi::xml_attribute key = n.attribute("key");
        pugi::xml_attribute value = n.attribute("value");
        int v = 0;
        std::string problem;
        if (std::strcmp(n.name(), "int") != 0) {
            problem = where + " is <" + printableText(n.name()) + ">, not <int>";
        } else if (!key) {
            problem = where + " has no key";
        } else if (!value) {
            problem = where + " (\"" + printableText(key.value()) + "\") has no value";
        } else if (!parseInt(value.value(), v)) {
            problem = where + " (\"" + printableText(key.value()) + "\"): \"" +
                      printableText(value.value()) + "\" is not a whole number in int range";
        } else if (const auto had = out.values.find(key.value()); had != out.values.end()) {
            const auto rule = rules.find(key.value());
            if (rule != rules.end() && rule->second == MergeRule::Largest) {
                // Example: 3 followed by 8 gives 8 for a Largest key and 3 for any other. Either
                // way the repeat is listed as a problem, so the file no longer counts as clean and
                // its original is kept before a rewrite.
                had->second = std::max(had->second, v);
                problem = where + " (\"" + printableText(key.value()) +
                          "\") repeats a key; the largest value is kept";
            } else {
                problem = where + " (\"" + printableText(key.value()) +
                          "\") repeats a key; the first one is kept";
            }
        } else {
            out.values[key.value()] = v;
        }
        if (!problem.empty()) out.problems.push_back(problem + "; entry ignored");
    }
    if (!damage.empty()) {
        // Comes last because the number of good entries is known only after the loop.
        out.problems.push_back("damaged (" + damage + "); the " +
                               std::to_string(out.values.size()) +
                               " good entries before it are kept");
    }
    return out;
}

// The strict form: any problem, even one repeated key, gives false and leaves `out` untouched.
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
    // The map is sorted, so equal values always give the same text. pugixml escapes quotes, '&'
    // and '<' in keys, which lets parseEntries() read them back.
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
    // Comes first, as it finishes queued saves and may report a failure, which sets failing_
    // again. Changes for which no save was asked are dropped, and the failure sink stays in place.
    stopWriter();
    commitAsk_ = nullptr;
    pending_.reset();
    begun_.reset();
    failing_ = false;
    folder_.clear();
    path_.clear();
    values_.clear();
    seen_.clear();
    dirty_.clear();
    keptAside_.clear();
    rules_.clear();
    written_.clear();
    inMemoryReason_.clear();
}

}  // namespace engine
