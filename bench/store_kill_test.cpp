// store_kill_test - kills the settings store's writers at random moments and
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
// With --writers N (N > 1) N writers share the folder, each with keys of its
// own ("w<i>_key_<k>"), and every generation of every writer also writes the
// unlock ("chack_lock_level" = 2). All of them are killed at the same
// moment; each writer's keys must hold its old or its new state, and once
// any writer has reported a flush the unlock must be there after every kill
// (a missing one counts as a lost unlock).
//
//   store_kill_test [--runs N] [--seed S] [--max-delay-us U] [--dir DIR] [--writers N]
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

constexpr const char* kUnlockKey = "chack_lock_level";

// One writer's keys. Alone: the game's two keys plus enough others to make
// the file take real time to write. One of several: keys of its own.
std::vector<std::string> storeKeys(int writer = 0, int writers = 1) {
    std::vector<std::string> keys;
    if (writers == 1) keys = {"temp", kUnlockKey};
    const std::string prefix = writers == 1 ? "" : "w" + std::to_string(writer) + "_";
    for (int i = 0; i < 38; ++i) keys.push_back(prefix + "key_" + std::to_string(i));
    return keys;
}

struct Options {
    long runs = 1000;
    uint64_t seed = 0;
    bool seedGiven = false;
    long maxDelayUs = 50000;
    std::string dir;
    int writers = 1;
};

// Keys that generation `gen` of writer `w` in run `runSeed` writes, and their
// values (the shared unlock not included).
Values generation(uint64_t runSeed, int w, int writers, long gen) {
    const std::vector<std::string> keys = storeKeys(w, writers);
    std::mt19937_64 rng(runSeed * 1000003u + static_cast<uint64_t>(gen) * 131u +
                        static_cast<uint64_t>(w));
    Values out;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (rng() % 3 == 0 || gen == 1) out[keys[i]] = static_cast<int>(gen * 1000 + i + 1);
    }
    return out;
}

// Writer w's keys after its generations 1..gen on top of `base` (only that
// writer's keys are kept).
Values stateAfter(const Values& base, uint64_t runSeed, int w, int writers, long gen) {
    Values v;
    for (const auto& k : storeKeys(w, writers)) {
        if (auto it = base.find(k); it != base.end()) v[k] = it->second;
    }
    for (long g = 1; g <= gen; ++g) {
        for (const auto& [k, value] : generation(runSeed, w, writers, g)) v[k] = value;
    }
    return v;
}

// The writer side: runs in the forked child until it is killed.
[[noreturn]] void runWriter(const std::string& dir, uint64_t runSeed, int w, int writers,
                            int reportFd) {
    engine::setLogToStderr(false);
    auto* store = engine::SettingsStore::instance();
    store->reset();
    store->open(dir);
    for (long gen = 1;; ++gen) {
        for (const auto& [k, value] : generation(runSeed, w, writers, gen))
            store->setIntegerForKey(k, value);
        if (writers > 1) store->setIntegerForKey(kUnlockKey, 2);
        if (!store->flush()) _exit(3);
        if (write(reportFd, &gen, sizeof gen) != sizeof gen) _exit(4);
    }
}

// What the store holds when loaded as the game loads it (absent keys left out).
Values loadStore(const std::string& dir, int writers) {
    std::vector<std::string> keys{kUnlockKey};
    for (int w = 0; w < writers; ++w) {
        for (const auto& k : storeKeys(w, writers)) keys.push_back(k);
    }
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
// store is one of the allowed states. `before` and `after` hold each
// writer's state after its last reported flush and after the one after it.
// `matched` receives the loaded state.
std::optional<std::string> checkAfterKill(const std::string& dir, const std::vector<Values>& before,
                                          const std::vector<Values>& after, bool unlockDue,
                                          long& lostUnlocks, Values& matched) {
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
    const int writers = static_cast<int>(before.size());
    matched = loadStore(dir, writers);
    if (writers > 1 && unlockDue && matched[kUnlockKey] != 2) {
        ++lostUnlocks;
        return std::string("the unlock was lost");
    }
    for (int w = 0; w < writers; ++w) {
        Values mine;
        for (const auto& k : storeKeys(w, writers)) {
            if (auto it = matched.find(k); it != matched.end()) mine[k] = it->second;
        }
        // Each key on its own must hold its old or its new value...
        for (const auto& k : storeKeys(w, writers)) {
            auto value = [&](const Values& v) {
                auto it = v.find(k);
                return it == v.end() ? std::optional<int>() : std::optional<int>(it->second);
            };
            const auto got = value(mine);
            if (got != value(before[w]) && got != value(after[w])) {
                return "key " + k + " holds " + (got ? std::to_string(*got) : "nothing") +
                       ", neither its old nor its new value";
            }
        }
        // ...and since one flush writes all of a writer's changes, they agree on one.
        if (mine != before[w] && mine != after[w]) {
            return "keys from two different flushes: " + describe(mine);
        }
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
        } else if (a == "--writers" && hasValue) {
            o.writers = static_cast<int>(std::strtol(argv[++i], nullptr, 10));
        } else {
            return false;
        }
    }
    return o.runs > 0 && o.maxDelayUs > 0 && o.writers >= 1 && o.writers <= 64;
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    if (!parseOptions(argc, argv, opt)) {
        std::fprintf(stderr,
                     "usage: store_kill_test [--runs N] [--seed S] [--max-delay-us U] "
                     "[--dir DIR] [--writers N]\n");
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
    std::printf(
        "kill-test: seed %llu, %ld runs, %d writer%s, kill delays up to %ld us, folder %s\n",
        static_cast<unsigned long long>(opt.seed), opt.runs, opt.writers,
        opt.writers == 1 ? "" : "s", opt.maxDelayUs, opt.dir.c_str());
    std::fflush(stdout);

    std::mt19937_64 rng(opt.seed);
    Values base;  // what the folder held, as verified after the previous run
    long corruptions = 0, killedDuringFirst = 0, flushesSeen = 0, exitedEarly = 0;
    long lostUnlocks = 0;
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
        std::vector<pid_t> pids;
        std::vector<int> reports;
        for (int w = 0; w < opt.writers; ++w) {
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
                runWriter(opt.dir, runSeed, w, opt.writers, fds[1]);
            }
            close(fds[1]);
            pids.push_back(pid);
            reports.push_back(fds[0]);
        }
        // Let the first writer finish 0 to 3 flushes, then kill them all
        // somewhere within the next flush or two: the delay follows the
        // measured flush time, so the kills land inside writes and flushes
        // however fast the disk.
        std::vector<long> last(pids.size(), 0);
        long gen = 0;
        const long waitFor = static_cast<long>(rng() % 4);
        auto previous = std::chrono::steady_clock::now();
        while (last[0] < waitFor && read(reports[0], &gen, sizeof gen) == sizeof gen) {
            const auto now = std::chrono::steady_clock::now();
            const double us = std::chrono::duration<double, std::micro>(now - previous).count();
            if (gen > 1) flushUs = 0.8 * flushUs + 0.2 * us;
            previous = now;
            last[0] = gen;
        }
        const long window = std::min(opt.maxDelayUs, std::max(50L, static_cast<long>(2 * flushUs)));
        const long delayUs = static_cast<long>(rng() % static_cast<uint64_t>(window));
        usleep(static_cast<useconds_t>(delayUs));
        for (pid_t pid : pids) kill(pid, SIGKILL);
        bool anyFlush = base.count(kUnlockKey) != 0;
        std::vector<Values> before, after;
        for (std::size_t w = 0; w < pids.size(); ++w) {
            int status = 0;
            waitpid(pids[w], &status, 0);
            if (!(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) {
                ++exitedEarly;
                std::printf("run %ld: writer %zu ended by itself (status %d)\n", run, w, status);
            }
            while (read(reports[w], &gen, sizeof gen) == sizeof gen) last[w] = gen;
            close(reports[w]);
            flushesSeen += last[w];
            anyFlush = anyFlush || last[w] > 0;
            const int wi = static_cast<int>(w);
            before.push_back(stateAfter(base, runSeed, wi, opt.writers, last[w]));
            after.push_back(stateAfter(base, runSeed, wi, opt.writers, last[w] + 1));
        }
        if (last[0] == 0) ++killedDuringFirst;

        Values matched;
        if (auto error = checkAfterKill(opt.dir, before, after, anyFlush && opt.writers > 1,
                                        lostUnlocks, matched)) {
            ++corruptions;
            std::printf(
                "run %ld (delay %ld us, %ld flushes reported by the first writer): "
                "CORRUPTION: %s\n",
                run, delayUs, last[0], error->c_str());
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
        "kill-test: %ld runs, %d writer%s, %ld corruptions, %ld lost unlocks, %ld flushes "
        "completed before the kills, %ld kills before the first writer's first flush, %ld "
        "writers ended by themselves, one flush about %.0f us (seed %llu)\n",
        opt.runs, opt.writers, opt.writers == 1 ? "" : "s", corruptions, lostUnlocks, flushesSeen,
        killedDuringFirst, exitedEarly, flushUs, static_cast<unsigned long long>(opt.seed));
    return corruptions == 0 && exitedEarly == 0 ? 0 : 1;
}
