// engine/store/settings_store.h - the persistent integer settings store.
//
// One store per process, kept in memory; reads never touch the disk. An
// absent key reads as the default (0).
//
// Several processes may share one data folder. flush() takes an advisory
// lock (flock on "settings.xml.lock" in the folder, or on the folder itself
// when that name is taken by something else), re-reads the file under the
// lock and writes back the file's entries plus the keys this process set
// since its last flush. A key set here wins only over the value this process
// last saw: when another process changed it in between, the other value
// stays. The write replaces the file crash-safely (engine/system/atomic_file.h:
// temporary file, fsync, rename, fsync of the folder), so a crash at any
// moment leaves either the old or the new file and a reader never sees a torn
// one. A data folder deleted while the game runs is created again by the next
// flush.
//
// Hostile or damaged files:
// - the store file is opened without following symbolic links; anything at
//   its name that is not a regular file (a link, a FIFO, a device, a folder)
//   is refused with one log line and left as it is; the store then runs on
//   defaults in memory and flushes fail with a reason;
// - a file that exists but cannot be read (EACCES, EIO) is treated the same
//   way: it is never written over nor moved, so nothing is lost once it can
//   be read again;
// - a file larger than kMaxFileSize, or one that is not a store document at
//   all, is moved aside as "settings.xml.corrupt" (then ".corrupt.2", ".3"...,
//   never overwriting an earlier copy) and the store starts from defaults;
// - a store document with some bad entries keeps its good entries; each bad
//   one gets a log line and a copy of the original file is kept aside;
// - a leftover temporary file is removed only when it is a regular file of
//   this user with the store's temporary name, found while holding the lock.
//
// File: "settings.xml" in the data folder, an XML document
//   <settings><int key="temp" value="1"/>...</settings>
// Values are decimal integers in int range, with an optional minus sign:
// exactly what the writer has always written.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace engine {

class SettingsStore {
public:
    static SettingsStore* instance();

    // The largest store file that is read; the real one is under 1 KiB.
    static constexpr std::size_t kMaxFileSize = std::size_t{64} * 1024;

    // Points the store at `folder` (created if missing) and loads its file.
    // Called by the platform before start-up.
    void open(const std::string& folder);
    const std::string& filePath() const { return path_; }

    int getIntegerForKey(const std::string& key, int defaultValue = 0) const;
    void setIntegerForKey(const std::string& key, int value);
    // Merges this process's changes into the file (see above). Returns false
    // (with a log line, and a line to the failure sink when one is set) when
    // the file could not be written; the values stay in memory either way
    // and the next flush tries again.
    bool flush();

    // Where a failed flush is reported besides the log (e.g. standard error
    // in a window, where the log is not shown). Empty: the log only.
    void setFailureSink(std::function<void(const std::string&)> sink);

    // What a store document holds. `document` is false when the text is not
    // a store document at all (not XML, another root element); otherwise
    // `values` has every valid entry and `problems` one line per bad one.
    struct Parsed {
        bool document = false;
        std::map<std::string, int> values;
        std::vector<std::string> problems;
    };
    static Parsed parseEntries(const std::string& text);
    // Parses store-file text into `out`. Returns false when it is not a
    // clean store document (any bad entry counts; out is left unchanged
    // then). Never throws.
    static bool parse(const std::string& text, std::map<std::string, int>& out);
    static std::string serialize(const std::map<std::string, int>& values);

    // Forgets all values and the path (tests).
    void reset();

private:
    bool fail(const std::string& step, const std::string& reason);

    std::string folder_;
    std::string path_;
    std::map<std::string, int> values_;
    // The file's entries as this process last saw them (open or flush).
    std::map<std::string, int> seen_;
    // Keys set since the last successful flush.
    std::set<std::string> dirty_;
    // The text of a partly bad file already copied aside (not copied again).
    std::string keptAside_;
    std::function<void(const std::string&)> failureSink_;
};

}  // namespace engine
