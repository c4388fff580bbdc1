// tests/reliability/store_stress.h - several processes on one settings store.
//
// Forks `writers` writer processes and one reader on one data folder. Writer
// w opens the store once and then, round after round, sets its own pair of
// keys "w<w>_a" and "w<w>_b" to the round number and flushes; in its first
// round it also writes "temp" = 1, and writer 0 writes the unlock
// ("chack_lock_level" = 2) a third of the way through. Every other writer
// opened the store before the unlock existed, as a second game window would.
// The reader reads "settings.xml" as fast as it can the whole time.
//
// What counts as a fault:
// - the reader finds a file that is not a clean store document (torn, empty);
// - a flush that returns false (nothing here makes a write fail);
// - a pair that disagrees, or a pair that goes back to an older round;
// - the unlock missing from a file after the reader has once seen it;
// - at the end, any writer's pair not at its last round, or "temp" or the
//   unlock missing (a lost key).
//
// `baseline` runs the same writers on a copy of the store's earlier flush
// (the whole in-memory map through one fixed temporary name, no lock), so
// that one run shows what the merge and the lock change.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/store/settings_store.h"
#include "engine/system/file_utils.h"
#include "engine/system/log.h"

namespace tovimo::test {

struct StressOptions {
    std::string dir;  // the data folder (created)
    int writers = 3;
    long rounds = 1000;  // flushes per writer
    bool baseline = false;
};

struct StressResult {
    long flushes = 0;
    long failedFlushes = 0;
    long reads = 0;
    long tornReads = 0;   // reads that found no clean document
    long pairsApart = 0;  // a writer's two keys from different rounds
    long wentBack = 0;    // a pair older than one read before
    long unlockTakenBack = 0;
    long lostKeys = 0;  // at the end
    double seconds = 0;
    bool faultless() const {
        return failedFlushes == 0 && tornReads == 0 && pairsApart == 0 && wentBack == 0 &&
               unlockTakenBack == 0 && lostKeys == 0;
    }
};

namespace stress_detail {

inline std::string key(int writer, char which) {
    return "w" + std::to_string(writer) + "_" + which;
}

// The store's earlier flush: the whole map, one fixed temporary name.
inline bool baselineFlush(const std::string& dir, const std::map<std::string, int>& values) {
    const std::string path = dir + "/settings.xml", temp = path + ".tmp";
    const std::string data = engine::SettingsStore::serialize(values);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = ::write(fd, data.data(), data.size()) == static_cast<ssize_t>(data.size());
    ok = ::fsync(fd) == 0 && ok;
    ::close(fd);
    return ok && ::rename(temp.c_str(), path.c_str()) == 0;
}

[[noreturn]] inline void runWriter(const StressOptions& o, int w, int reportFd) {
    engine::setLogToStderr(false);
    auto* store = engine::SettingsStore::instance();
    store->reset();
    store->open(o.dir);
    std::map<std::string, int> baselineValues;  // the baseline's in-memory map
    if (o.baseline) {
        if (auto text = engine::readFile(o.dir + "/settings.xml"))
            engine::SettingsStore::parse(*text, baselineValues);
    }
    long failed = 0;
    for (long r = 1; r <= o.rounds; ++r) {
        std::vector<std::pair<std::string, int>> writes = {{key(w, 'a'), static_cast<int>(r)},
                                                           {key(w, 'b'), static_cast<int>(r)}};
        if (r == 1) writes.emplace_back("temp", 1);
        if (w == 0 && r == o.rounds / 3 + 1) writes.emplace_back("chack_lock_level", 2);
        for (const auto& [k, v] : writes) {
            store->setIntegerForKey(k, v);
            baselineValues[k] = v;
        }
        const bool ok = o.baseline ? baselineFlush(o.dir, baselineValues) : store->flush();
        if (!ok) ++failed;
    }
    const bool reported = ::write(reportFd, &failed, sizeof failed) == sizeof failed;
    _exit(reported ? 0 : 3);
}

struct ReaderCounts {
    long reads = 0, torn = 0, apart = 0, back = 0, unlockGone = 0;
};

[[noreturn]] inline void runReader(const StressOptions& o, int stopFd, int reportFd) {
    ReaderCounts c;
    std::vector<int> lastRound(static_cast<std::size_t>(o.writers), 0);
    bool unlockSeen = false;
    const std::string path = o.dir + "/settings.xml";
    for (;;) {
        pollfd p{stopFd, POLLIN, 0};
        if (::poll(&p, 1, 0) > 0) break;
        const auto text = engine::readFile(path);
        if (!text) continue;  // before the first flush
        ++c.reads;
        std::map<std::string, int> v;
        if (!engine::SettingsStore::parse(*text, v)) {
            ++c.torn;
            continue;
        }
        for (int w = 0; w < o.writers; ++w) {
            const auto a = v.find(key(w, 'a')), b = v.find(key(w, 'b'));
            if ((a == v.end()) != (b == v.end()) || (a != v.end() && a->second != b->second))
                ++c.apart;
            const int round = a == v.end() ? 0 : a->second;
            if (round < lastRound[static_cast<std::size_t>(w)]) ++c.back;
            lastRound[static_cast<std::size_t>(w)] =
                std::max(lastRound[static_cast<std::size_t>(w)], round);
        }
        const bool unlocked = v.count("chack_lock_level") && v["chack_lock_level"] == 2;
        if (unlockSeen && !unlocked) ++c.unlockGone;
        unlockSeen = unlockSeen || unlocked;
    }
    const bool reported = ::write(reportFd, &c, sizeof c) == sizeof c;
    _exit(reported ? 0 : 3);
}

}  // namespace stress_detail

// Runs the stress; the folder is emptied first.
inline StressResult runStoreStress(const StressOptions& o) {
    namespace fs = std::filesystem;
    using namespace stress_detail;
    fs::remove_all(o.dir);
    fs::create_directories(o.dir);
    StressResult result;
    const auto start = std::chrono::steady_clock::now();

    int stop[2], readerReport[2];
    if (::pipe(stop) != 0 || ::pipe(readerReport) != 0) return result;
    std::fflush(stdout);
    const pid_t reader = ::fork();
    if (reader == 0) {
        ::close(stop[1]);
        ::close(readerReport[0]);
        runReader(o, stop[0], readerReport[1]);
    }
    ::close(stop[0]);
    ::close(readerReport[1]);

    std::vector<pid_t> writers;
    std::vector<int> reports;
    for (int w = 0; w < o.writers; ++w) {
        int fds[2];
        if (::pipe(fds) != 0) break;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(fds[0]);
            runWriter(o, w, fds[1]);
        }
        ::close(fds[1]);
        writers.push_back(pid);
        reports.push_back(fds[0]);
    }
    for (std::size_t i = 0; i < writers.size(); ++i) {
        long failed = 0;
        if (::read(reports[i], &failed, sizeof failed) != sizeof failed) failed = o.rounds;
        ::close(reports[i]);
        ::waitpid(writers[i], nullptr, 0);
        result.failedFlushes += failed;
        result.flushes += o.rounds;
    }
    ::close(stop[1]);  // tells the reader to stop
    ReaderCounts c;
    if (::read(readerReport[0], &c, sizeof c) != sizeof c) c.torn = -1;
    ::close(readerReport[0]);
    ::waitpid(reader, nullptr, 0);
    result.reads = c.reads;
    result.tornReads = c.torn;
    result.pairsApart = c.apart;
    result.wentBack = c.back;
    result.unlockTakenBack = c.unlockGone;

    // Every key written must be in the file, at its last value.
    std::map<std::string, int> final;
    const auto text = engine::readFile(o.dir + "/settings.xml");
    if (!text || !engine::SettingsStore::parse(*text, final)) {
        result.lostKeys = 2L * o.writers + 2;
    } else {
        for (int w = 0; w < o.writers; ++w) {
            for (char which : {'a', 'b'}) {
                const auto it = final.find(key(w, which));
                if (it == final.end() || it->second != o.rounds) ++result.lostKeys;
            }
        }
        if (final["temp"] != 1) ++result.lostKeys;
        if (o.rounds / 3 + 1 <= o.rounds && final["chack_lock_level"] != 2) ++result.lostKeys;
    }
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
}

inline std::string describe(const StressResult& r) {
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "%ld flushes (%ld failed), %ld reads (%ld torn), %ld pairs apart, %ld gone back, "
                  "%ld reads without the unlock after it appeared, %ld keys lost, %.1f s",
                  r.flushes, r.failedFlushes, r.reads, r.tornReads, r.pairsApart, r.wentBack,
                  r.unlockTakenBack, r.lostKeys, r.seconds);
    return buf;
}

}  // namespace tovimo::test
