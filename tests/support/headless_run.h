// tests/support/headless_run.h - running the game headless from a test.
//
// Starts build/bin/tovimo --headless as a child process with a script,
// collects its trace (JSON Lines) and exit code, and offers small queries
// over the events and dumps. Each run gets a fresh temporary data folder
// unless one is given, so runs never share settings by accident.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tovimo::test {

using json = nlohmann::json;

struct RunOptions {
    std::string host = "scripted";  // scripted | empty | none | throwing
    std::string dataDir;            // "" = a fresh temporary folder
    std::string assetsDir;          // "" = the bundled assets
    std::string frame;              // "" = default; e.g. "2048x1536"
    std::string hostScale;          // "" = default
    long hostScaleAfter = -1;       // -1 = default
    std::string arc4random;         // "" = system source; e.g. "0,1,2"
    std::vector<std::string> extraArgs;
    std::vector<std::string> extraEnv;  // "NAME=value" entries added to the child's environment
    std::vector<std::string> unsetEnv;  // names removed from the child's environment
    bool noDataArg = false;             // no --data: the shell picks its default folder
    std::string workingDir;             // "" = ours
    // >= 0: the shell runs as this user and group id (through setpriv, which
    // needs root); the run's own files are made reachable for it.
    int asUser = -1;
};

struct RunResult {
    int exitCode = -1;
    std::vector<json> events;  // every trace line, parsed
    std::string stdoutText;    // the trace goes to a file, so only what else was printed
    std::string stderrText;
    std::string dataDir;  // the folder the run used

    // Every event with "ev" == ev.
    std::vector<json> all(const std::string& ev) const;
    // Every "log" event's text, in order.
    std::vector<std::string> logs() const;
    // Every "host" event's method, in order.
    std::vector<std::string> hostCalls() const;
    // The last "dump" event (null json if none).
    json lastDump() const;
    // The n-th dump (0-based; null json if none).
    json dump(std::size_t n) const;
};

// A fresh empty temporary folder (removed at process exit).
std::string makeTempDir();
RunResult runHeadless(const std::string& script, const RunOptions& options = {});

// Nodes of a dump whose field `key` equals `value` (e.g. "image", "x.png").
std::vector<json> findNodes(const json& dump, const std::string& key, const std::string& value);
// The first such node; fails the current test if there is none.
json findNode(const json& dump, const std::string& key, const std::string& value);
// "tap X Y" at the middle of a node's box.
std::string tapOn(const json& node);
// Middle of a node's box.
std::pair<double, double> centreOf(const json& node);

// The repository's bundled assets folder.
std::string bundledAssets();

}  // namespace tovimo::test
