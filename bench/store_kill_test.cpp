// store_kill_test - kills the settings store's writer at random moments and
// checks that the store file always loads with every key at its old or its
// new value.
//
// Each run forks a writer that opens the store in one data folder and then
// writes and flushes generation after generation: generation g gives a
// pseudo-random subset of the keys the value g * 1000 + key index + 1 and
// flushes. After every flush that returned, the writer reports g through a
// pipe. The parent lets it report 0 to 3 flushes, kills it with SIGKILL at a
// random moment within the next two flush times (measured as it goes, capped
// by --max-delay-us), then loads the store the way the game does and compares every key with the
// state after the last reported flush and the one after it (a flush may have finished just before
// the kill but not been reported). Anything else, a file that no longer parses, or a file set aside
// as corrupt counts as a corruption.
//
//   store_kill_test [--runs N] [--seed S] [--max-delay-us U] [--dir DIR]
// Exit code 0 when there was no corruption, 1 otherwise, 2 on bad usage.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/store/settings_store.h"
#include "engine/system/file_utils.h"
#include "engine/system/log.h"

namespace fs = std::filesystem;

namespace {

using Values = std::map<std::string, int>;

// The game's two keys plus enough others to make the file take real time to
// write.
std::vector<std::string> storeKeys() {
    std::vector<std::string> keys{"temp", "chack_lock_level"};
    for (int i = 0; i < 38; ++i) keys.push_back("key_" + std::to_string(i));
    return keys;
}

struct Options {
    long runs = 1000;
    uint64_t seed = 0;
    bool seedGiven = false;
    long maxDelayUs = 50000;
    std::string dir;
};

// Keys that generation `gen` of run `runSeed` writes, and their values.
Values generation(uint64_t runSeed, long gen) {
    static const std::vector<std::string> keys = storeKeys();
    std::mt19937_64 rng(runSeed * 1000003u + static_cast<uint64_t>(gen));
    Values out;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (rng() % 3 == 0 || gen == 1) out[keys[i]] = static_cast<int>(gen * 1000 + i + 1);
    }
    return out;
}

// The store's contents after generations 1..gen on top of `base`.
Values stateAfter(const Values& base, uint64_t runSeed, long gen) {
    Values v = base;
    for (long g = 1; g <= gen; ++g) {
        for (const auto& [k, value] : generation(runSeed, g)) v[k] = value;
    }
    return v;
}

// The writer side: runs in the forked child until it is killed.
[[noreturn]] void runWriter(const std::string& dir, uint64_t runSeed, int reportFd) {
    engine::setLogToStderr(false);
    auto* store = engine::SettingsStore::instance();
    store->reset();
    store->open(dir);
    for (long gen = 1;; ++gen) {
        for (const auto& [k, value] : generation(runSeed, gen)) store->setIntegerForKey(k, value);
        if (!store->flush()) _exit(3);
        if (write(reportFd, &gen, sizeof gen) != sizeof gen) _exit(4);
    }
}

// What the store holds when loaded as the game loads it (absent keys left out).
Values loadStore(const std::string& dir) {
    static const std::vector<std::string> keys = storeKeys();
    auto* store = engine::SettingsStore::instance();
    store->reset();
    store->open(dir);
    Values v;
    for (const auto& k : keys) {
        const int missing = -1;
        const int value = store->getIntegerForKey(k, missing);
        if (value != missing) v[k] = value;
    }
    store->reset();
    return v;
}

std::string describe(const Values& v) {
    std::string s;
    for (const auto& [k, value] : v) s += k + "=" + std::to_string(value) + " ";
    return s.empty() ? "(empty)" : s;
}

// Checks the folder after a kill; returns an error text, or nullopt when the
// store is one of the allowed states. `matched` receives the loaded state.
std::optional<std::string> checkAfterKill(const std::string& dir, const Values& before,
                                          const Values& after, Values& matched) {
    const std::string file = (fs::path(dir) / "settings.xml").string();
    if (auto text = engine::readFile(file)) {
        Values parsed;
        if (!engine::SettingsStore::parse(*text, parsed)) {
            return "the store file no longer parses (" + std::to_string(text->size()) + " bytes)";
        }
    }
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename().string().find(".corrupt") != std::string::npos) {
            return "a file was set aside as corrupt: " + entry.path().filename().string();
        }
    }
    matched = loadStore(dir);
    // Each key on its own must hold its old or its new value...
    static const std::vector<std::string> keys = storeKeys();
    for (const auto& k : keys) {
        auto value = [&](const Values& v) {
            auto it = v.find(k);
            return it == v.end() ? std::optional<int>() : std::optional<int>(it->second);
        };
        const auto got = value(matched);
        if (got != value(before) && got != value(after)) {
            return "key " + k + " holds " + (got ? std::to_string(*got) : "nothing") +
                   ", neither its old nor its new value";
        }
    }
    // ...and since a flush replaces the whole file, all keys agree on one.
    if (matched != before && matched != after) {
        return "keys from two different flushes: " + describe(matched);
    }
    return std::nullopt;
}

bool parseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--runs" && hasValue) {
            o.runs = std::strtol(argv[++i], nullptr, 10);
        } else if (a == "--seed" && hasValue) {
            o.seed = std::strtoull(argv[++i], nullptr, 10);
            o.seedGiven = true;
        } else if (a == "--max-delay-us" && hasValue) {
            o.maxDelayUs = std::strtol(argv[++i], nullptr, 10);
        } else if (a == "--dir" && hasValue) {
            o.dir = argv[++i];
        } else {
            return false;
        }
    }
    return o.runs > 0 && o.maxDelayUs > 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    if (!parseOptions(argc, argv, opt)) {
        std::fprintf(stderr,
                     "usage: store_kill_test [--runs N] [--seed S] [--max-delay-us U] "
                     "[--dir DIR]\n");
        return 2;
    }
    if (!opt.seedGiven) {
        opt.seed = static_cast<uint64_t>(
            std::chrono::steady_clock::now().time_since_epoch().count() % 1000000007);
    }
    engine::setLogToStderr(false);
    const bool ownDir = opt.dir.empty();
    if (ownDir) {
        std::string tmpl = (fs::temp_directory_path() / "tovimo-kill-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) {
            std::perror("mkdtemp");
            return 2;
        }
        opt.dir = tmpl;
    }
    std::printf("kill-test: seed %llu, %ld runs, kill delays up to %ld us, folder %s\n",
                static_cast<unsigned long long>(opt.seed), opt.runs, opt.maxDelayUs,
                opt.dir.c_str());
    std::fflush(stdout);

    std::mt19937_64 rng(opt.seed);
    Values base;  // what the folder held, as verified after the previous run
    long corruptions = 0, killedDuringFirst = 0, flushesSeen = 0, exitedEarly = 0;
    double flushUs = 2000;  // running estimate of one flush, in microseconds
    for (long run = 0; run < opt.runs; ++run) {
        // Start from an empty folder now and then, so first-run creation of
        // the file is killed too.
        if (run % 50 == 0) {
            fs::remove_all(opt.dir);
            fs::create_directories(opt.dir);
            base.clear();
        }
        const uint64_t runSeed = opt.seed * 7919u + static_cast<uint64_t>(run);
        int fds[2];
        if (pipe(fds) != 0) {
            std::perror("pipe");
            return 2;
        }
        std::fflush(stdout);
        const pid_t pid = fork();
        if (pid < 0) {
            std::perror("fork");
            return 2;
        }
        if (pid == 0) {
            close(fds[0]);
            runWriter(opt.dir, runSeed, fds[1]);
        }
        close(fds[1]);
        // Let the writer finish 0 to 3 flushes, then kill it somewhere within
        // the next flush or two: the delay follows the measured flush time,
        // so the kills land inside writes and flushes however fast the disk.
        long last = 0, gen = 0;
        const long waitFor = static_cast<long>(rng() % 4);
        auto previous = std::chrono::steady_clock::now();
        while (last < waitFor && read(fds[0], &gen, sizeof gen) == sizeof gen) {
            const auto now = std::chrono::steady_clock::now();
            const double us = std::chrono::duration<double, std::micro>(now - previous).count();
            if (gen > 1) flushUs = 0.8 * flushUs + 0.2 * us;
            previous = now;
            last = gen;
        }
        const long window = std::min(opt.maxDelayUs, std::max(50L, static_cast<long>(2 * flushUs)));
        const long delayUs = static_cast<long>(rng() % static_cast<uint64_t>(window));
        usleep(static_cast<useconds_t>(delayUs));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        if (!(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) {
            ++exitedEarly;
            std::printf("run %ld: the writer ended by itself (status %d)\n", run, status);
        }
        while (read(fds[0], &gen, sizeof gen) == sizeof gen) last = gen;
        close(fds[0]);
        flushesSeen += last;
        if (last == 0) ++killedDuringFirst;

        const Values before = stateAfter(base, runSeed, last);
        const Values after = stateAfter(base, runSeed, last + 1);
        Values matched;
        if (auto error = checkAfterKill(opt.dir, before, after, matched)) {
            ++corruptions;
            std::printf("run %ld (delay %ld us, %ld flushes reported): CORRUPTION: %s\n", run,
                        delayUs, last, error->c_str());
            // Carry on from a clean folder so one fault is counted once.
            fs::remove_all(opt.dir);
            fs::create_directories(opt.dir);
            base.clear();
            continue;
        }
        base = matched;
    }
    if (ownDir) fs::remove_all(opt.dir);
    std::printf(
        "kill-test: %ld runs, %ld corruptions, %ld flushes completed before the kills, "
        "%ld kills before the first flush, %ld writers ended by themselves, one flush "
        "about %.0f us (seed %llu)\n",
        opt.runs, corruptions, flushesSeen, killedDuringFirst, exitedEarly, flushUs,
        static_cast<unsigned long long>(opt.seed));
    return corruptions == 0 && exitedEarly == 0 ? 0 : 1;
}
