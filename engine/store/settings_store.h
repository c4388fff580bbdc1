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
// The game's own keys and merge rules: the game registers each key it uses
// (registerKey, before open()) with the rule that settles two values of it:
// LastWritten (the default: between processes, a key set here wins over
// the value this process last saw; in a file holding the key twice, the
// first entry holds) or Largest (the largest value wins everywhere: in a
// file holding the key twice, and in every flush's merge, so a value that
// only grows, such as an unlock, never goes back). Keys this process sets
// count as its own too; every other key in the file is foreign (another
// game's, or an older version's).
//
// Size: a flush never writes what the store would refuse to read. When the
// merged file would exceed kMaxFileSize, foreign entries are dropped (one log
// line naming each) until it fits; the game's own keys never are, and if it
// still does not fit the flush fails.
//
// Hostile or damaged files:
// - the store file is opened without following symbolic links; anything at
//   its name that is not a regular file (a link, a FIFO, a device, a folder)
//   is refused with one log line and left as it is; the store then runs on
//   defaults in memory and flushes fail with a reason;
// - a file that exists but cannot be read (EACCES, EIO) is treated the same
//   way: it is never written over nor moved, so nothing is lost once it can
//   be read again;
// - a file larger than kMaxFileSize, or one that holds no complete entry of
//   a store document, is moved aside as "settings.xml.corrupt" (then
//   ".corrupt.2" up to ".corrupt.10"; with all ten taken the oldest is
//   replaced, so a save is always possible) and the store starts from
//   defaults;
// - a damaged document (cut short, bytes after </settings>, a NUL byte, an
//   unclosed element) keeps every complete entry before the damage, and one
//   with some bad entries keeps its good entries; each problem gets a log
//   line, a copy of the original is kept aside as above and the file is
//   rewritten with what was kept;
// - a leftover temporary file is removed only when it is a regular file of
//   this user with the store's temporary name, found while holding the lock.
//
// Saving off the frame: save() is the game's call. Until startWriter() it
// is flush(). After it, save() only asks, and a thread of the store's own
// does the flush (the lock, the merge, the writes and their fsyncs), so a
// slow disk never holds the frame; keys set meanwhile stay in memory and go
// with the next save. A save is done when its file is renamed into place
// and the folder synced; waitForSaves() returns once every save asked for
// so far is done or has failed, and the quit paths call it, so nothing
// asked for is lost at exit. What a background save did (its trace event,
// its failure line) is told on the game's thread, by poll() (once a frame),
// save() and waitForSaves().
//
// Failures told: every failed flush is a "flush" trace event with ok false,
// a "save_failed" event (the error and how many changes are kept in memory
// only) and a line to the failure sink; the first flush that succeeds after
// failures is a "saved_again" event. The failure is retried at the next
// save.
//
// Commits made later (the browser's storage, engine/backend/web): after
// deferCommits(ask), save() traces its "flush" event at once and calls
// `ask`, which later runs beginSave() (the merge, with its writes into the
// folder) inside the transaction that stores the folder's files, and then
// endSave() with whether that transaction committed. Until then the store's
// state is as before the save; a transaction that fails leaves every change
// to be saved again (a "save_failed" event and a line to the failure sink),
// and the first one that commits after failures is "saved_again".
//
// File: "settings.xml" in the data folder, an XML document
//   <settings><int key="temp" value="1"/>...</settings>
// Values are decimal integers in int range, with an optional minus sign:
// exactly what the writer has always written.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace engine {

class SettingsStore {
public:
    static SettingsStore* instance();
    ~SettingsStore();

    // The largest store file that is read or written; the real one is under
    // 1 KiB.
    static constexpr std::size_t kMaxFileSize = std::size_t{64} * 1024;
    // Copies of damaged files kept aside at most.
    static constexpr int kMaxKeptCopies = 10;

    // How two values of one key are settled (see above).
    enum class MergeRule { LastWritten, Largest };
    using Rules = std::map<std::string, MergeRule>;
    // Declares `key` one of the game's own keys, with its merge rule. Call it
    // before open(), which already applies the rules to the file's entries.
    void registerKey(const std::string& key, MergeRule rule = MergeRule::LastWritten);

    // Points the store at `folder` (created if missing) and loads its file.
    // Called by the platform before start-up.
    void open(const std::string& folder);
    // No data folder can be had (`why` says why, e.g. no home folder): the
    // store runs on defaults in memory, and each flush fails with `why`.
    void openInMemory(const std::string& why);
    const std::string& filePath() const { return path_; }

    int getIntegerForKey(const std::string& key, int defaultValue = 0) const;
    void setIntegerForKey(const std::string& key, int value);
    // Merges this process's changes into the file (see above). Returns false
    // (with a log line, and a line to the failure sink when one is set) when
    // the file could not be written; the values stay in memory either way
    // and the next flush tries again.
    bool flush();

    // The game's save: flush() now, or, once startWriter() ran, on the
    // store's own thread (see above). Never waits for the disk then.
    void save();
    // From now on save() runs on a thread of the store's own. Call it after
    // open(); reset() and the destructor stop it again (after the last save).
    void startWriter();
    // Waits until every save asked for so far has finished (done or failed)
    // and tells their results. At once when there is no writer.
    void waitForSaves();
    // Tells what the writer's finished saves did (trace events, failure
    // lines), on the calling thread: the game's, once a frame.
    void poll();
    // Saves committed later (see above): save() calls `ask` (empty: saves
    // are made by flush() again).
    void deferCommits(std::function<void()> ask);
    // The merge into the folder for a deferred save. False when it failed
    // already (its failure is told by endSave()).
    bool beginSave();
    // The transaction holding beginSave()'s writes committed, or failed
    // with `error` (also before beginSave() could run): the store takes the
    // merge in or keeps its changes.
    void endSave(bool committed, const std::string& error);

    // True while the last flush failed (the changes since are kept in memory).
    bool lastSaveFailed() const;

    // Where a failed flush is reported besides the log (e.g. standard error
    // in a window, where the log is not shown). Empty: the log only.
    void setFailureSink(std::function<void(const std::string&)> sink);

    // What a store document holds. `document` is false when the text is not
    // a store document at all (not XML, another root element, or damaged
    // before its first complete entry); otherwise `values` has every valid
    // entry before any damage, settled by `rules` where a key repeats, and
    // `problems` one line per bad entry and one for the damage.
    struct Parsed {
        bool document = false;
        std::map<std::string, int> values;
        std::vector<std::string> problems;
    };
    static Parsed parseEntries(const std::string& text, const Rules& rules = {});
    // Parses store-file text into `out`. Returns false when it is not a
    // clean store document (any bad entry counts; out is left unchanged
    // then). Never throws.
    static bool parse(const std::string& text, std::map<std::string, int>& out);
    static std::string serialize(const std::map<std::string, int>& values);

    // Forgets all values, rules and the path (tests).
    void reset();

private:
    // What one flush works on: a copy of the store taken when it starts, so
    // that the game may read and set keys while the writer writes.
    struct Job {
        std::map<std::string, int> values;
        std::map<std::string, int> seen;
        std::set<std::string> dirty;
        std::string keptAside;
        Rules rules;
        std::set<std::string> written;
        bool isOwnKey(const std::string& key) const;
    };
    // How a flush ended.
    struct Outcome {
        bool ok = false;
        bool notOpened = false;
        std::string step, error;
        std::size_t unsaved = 0;  // changes kept in memory only after a failure
    };
    Outcome runFlush();
    // Takes the changes to save into `job`; false when there is nothing to
    // write (`out` is then the flush's end).
    bool startJob(Job& job, Outcome& out);
    // Takes a written job's merge in, or keeps its changes for the next save
    // when it failed (`undoAside`: a copy aside it made was not kept).
    void finishJob(Job& job, Outcome& out, bool undoAside);
    // A deferred save's end, told without a "flush" event.
    void tell(const Outcome& outcome);
    void savedAgain();
    // The read, merge and write under the folder's lock; fills job.values
    // with the merged entries when it wrote (or found nothing to write).
    bool writeJob(Job& job, std::string& step, std::string& error) const;
    void report(const Outcome& outcome);
    void writerLoop();
    void stopWriter();
    bool fail(const std::string& step, const std::string& reason, std::size_t unsaved,
              bool traceFlush);
    // `values` serialized, without foreign entries as far as needed to stay
    // within kMaxFileSize (each one dropped is logged and erased from
    // `values`); nullopt when even the game's own entries do not fit.
    std::optional<std::string> serializeWithinLimit(std::map<std::string, int>& values,
                                                    const Job& own) const;
    Job ownKeys() const;

    std::string folder_;
    std::string path_;
    std::map<std::string, int> values_;
    // The file's entries as this process last saw them (open or flush).
    std::map<std::string, int> seen_;
    // Keys set since the last successful flush.
    std::set<std::string> dirty_;
    // The text of a partly bad file already copied aside (not copied again).
    std::string keptAside_;
    Rules rules_;
    // Keys this process ever set (its own, like the registered ones).
    std::set<std::string> written_;
    // Why there is no file (openInMemory), or empty.
    std::string inMemoryReason_;
    std::function<void(const std::string&)> failureSink_;
    bool failing_ = false;
    // Deferred commits: who is asked, and the save begun but not settled.
    std::function<void()> commitAsk_;
    std::optional<Job> pending_;
    std::optional<Outcome> begun_;

    // Guards the maps above while a writer runs (held only to copy them or
    // to take a flush's result in, never across a file call).
    mutable std::mutex state_;
    // The writer: saves asked for and finished (counted), results to tell.
    std::thread writer_;
    std::mutex queue_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    std::uint64_t asked_ = 0;
    std::uint64_t done_ = 0;
    bool stopping_ = false;
    bool background_ = false;
    std::vector<Outcome> results_;
};

}  // namespace engine
