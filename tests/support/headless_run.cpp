// Running the shell headless as a child process and reading its trace.
#include "tests/support/headless_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

// Runs the shell as a child process on a script and turns the trace it leaves into parsed events.
// runHeadless writes the script into a fresh folder, builds the argument list and calls
// spawnAndWait, which prepares the environment, sends the output streams to files and polls until
// the child ends or is killed. Only then are the trace and the outputs read back. Folders made on
// the way go into one process-wide list that an exit handler empties from disk. The queries at the
// end work on parsed JSON alone.
extern char** environ;

namespace tovimo::test {

namespace {

namespace fs = std::filesystem;

// A run that takes longer than this is stuck; it is killed so the test fails
// instead of hanging. (A safety net only: no test measures time.)
constexpr auto kStuckAfter = std::chrono::seconds(180);

// Never destroyed, so the exit handler that removes the folders can use it.
std::vector<std::string>& tempDirs() {
    static auto* dirs = new std::vector<std::string>;
    return *dirs;
}

void removeTempDirs() {
    for (const std::string& d : tempDirs()) {
        // With an error code a folder that cannot be removed is passed over; an exception leaving
        // an exit handler would terminate the process.
        std::error_code ec;
        fs::remove_all(d, ec);
    }
}

// A file that is missing reads as "", so a child that never started gives empty outputs and no
// events.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeAll(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// `current` with `add` appended (colon-separated sanitizer option syntax).
std::string withOptions(const char* current, const std::string& add) {
    // Null and "" both give `add` alone, without a leading colon; "a=1" with "b=2" gives
    // "a=1:b=2".
    std::string s = current ? current : "";
    if (!s.empty()) s += ':';
    return s + add;
}

// The child's environment: ours, plus dummy SDL drivers and the sanitizer
// settings a JVM in the process needs.
std::vector<std::string> childEnvironment(const std::vector<std::string>& extra,
                                          const std::vector<std::string>& unset,
                                          const std::string& suppressions) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // These four are set again below, so the inherited entries must go or the child would get
        // two of the same name.
        for (const char* drop :
             {"SDL_AUDIODRIVER=", "SDL_VIDEODRIVER=", "ASAN_OPTIONS=", "LSAN_OPTIONS="})
            if (entry.rfind(drop, 0) == 0) goto skip;
        // The "=" makes the whole name count: unsetting "HOME" leaves "HOMEPATH=x" in place.
        for (const std::string& name : unset)
            if (entry.rfind(name + "=", 0) == 0) goto skip;
        env.push_back(entry);
    // A `continue` in the inner loops would only move those loops on; jumping here ends the round
    // for this entry before it is pushed.
    skip:;
    }
    env.push_back("SDL_AUDIODRIVER=dummy");
    env.push_back("SDL_VIDEODRIVER=dummy");
    env.push_back("ASAN_OPTIONS=" + withOptions(std::getenv("ASAN_OPTIONS"),
                                                "handle_segv=0:allow_user_segv_handler=1"));
    env.push_back("LSAN_OPTIONS=" +
                  withOptions(std::getenv("LSAN_OPTIONS"), "suppressions=" + suppressions));
    // `unset` filters only what is inherited, so a name may be in both lists: the old value goes
    // and the one from `extra` stays.
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

// `from` at `to`: a hard link where the file system allows one (the file
// keeps its own mode bits), else a copy; folders are made and filled.
void linkOrCopy(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    if (fs::is_directory(from)) {
        fs::create_directories(to, ec);
        // Mode 0755, set explicitly because the umask can take bits from a new folder and mkdtemp
        // makes its folders 0700. An existing folder is no error above, which lets a folder be
        // passed as both `from` and `to`.
        fs::permissions(to,
                        fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec,
                        ec);
        for (const fs::directory_entry& e : fs::directory_iterator(from, ec))
            linkOrCopy(e.path(), to / e.path().filename());
        return;
    }
    // A link across file systems fails, which is the usual case when the temporary folder is a
    // separate mount. The copy then resets `ec`, so the last check reports only a failed copy.
    fs::create_hard_link(from, to, ec);
    if (ec) fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    if (ec)
        ADD_FAILURE() << "cannot copy " << from << " for a run as another user: " << ec.message();
}

// What the shell reads, where any user can read it. The build and source
// folders may be closed to other users (a clone in root's home, mode 0700),
// so a run as another user starts a copy of the shell, with its library,
// host jars, the bundled assets and the leak suppressions beside it. Made
// once per test program.
struct Staged {
    std::string shell, libDir, assets, suppressions;
};

const Staged& stagedForOtherUsers() {
    // The lambda runs at the first call only, so a test program without runs as another user
    // stages nothing. Its folder comes from makeTempDir and thus lasts until exit.
    static const Staged staged = [] {
        const fs::path shell = TOVIMO_SHELL_PATH;
        // Two levels up from the program: build/bin/tovimo gives build.
        const fs::path build = shell.parent_path().parent_path();
        const fs::path root = makeTempDir();
        linkOrCopy(root, root);  // opens the folder itself to everybody
        for (const char* part : {"bin", "lib", "java"}) linkOrCopy(build / part, root / part);
        linkOrCopy(TOVIMO_ASSETS_DIR, root / "assets");
        linkOrCopy(TOVIMO_LSAN_SUPPRESSIONS, root / "lsan.supp");
        return Staged{(root / "bin" / shell.filename()).string(), (root / "lib").string(),
                      (root / "assets").string(), (root / "lsan.supp").string()};
    }();
    return staged;
}

// Spawns the shell; returns its exit code (128 + signal if killed, -1 if it
// could not start or got stuck).
int spawnAndWait(const std::vector<std::string>& args, const RunOptions& options,
                 const std::string& stdoutFile, const std::string& stderrFile) {
    // These pointers lead into the strings of `args`, and those of `envp` into `env`, so neither
    // vector may change before posix_spawn has returned. Both arrays must end in a null pointer.
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> extra = options.extraEnv;
    std::string suppressions = TOVIMO_LSAN_SUPPRESSIONS;
    if (options.asUser >= 0) {
        extra.push_back("LD_LIBRARY_PATH=" + stagedForOtherUsers().libDir);
        suppressions = stagedForOtherUsers().suppressions;
    }
    std::vector<std::string> env = childEnvironment(extra, options.unsetEnv, suppressions);
    std::vector<char*> envp;
    envp.reserve(env.size() + 1);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    // The child carries these out in the order added, before the program starts. The output files
    // are therefore opened as the test's own user, even when setpriv then switches to another, and
    // before the change of folder.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    if (!options.workingDir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, options.workingDir.c_str());
    pid_t pid = -1;
    // No PATH search is made here, so the first argument must be a path, as "/usr/bin/setpriv" is.
    // Errors come back as the result, and then there is no child to wait for.
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;

    const auto deadline = std::chrono::steady_clock::now() + kStuckAfter;
    int status = 0;
    while (true) {
        // WNOHANG answers 0 while the child runs; a blocking wait could not watch the deadline.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (done < 0) return -1;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // Collects the killed child so that no zombie stays behind. Its status is dropped: -1
            // tells a stuck run from one killed by somebody else, which would give 128 + 9 = 137.
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // setpriv replaces itself with the shell under the same process id, so this is the shell's own
    // status in both cases. An abort (signal 6) gives 134.
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace

// value() needs a JSON object and throws on anything else; runHeadless keeps other lines out of
// `events`.
std::vector<json> RunResult::all(const std::string& ev) const {
    std::vector<json> out;
    for (const json& e : events)
        if (e.value("ev", "") == ev) out.push_back(e);
    return out;
}

std::vector<std::string> RunResult::logs() const {
    std::vector<std::string> out;
    // An event without "text" adds "", so the indexes stay in step with all("log").
    for (const json& e : all("log")) out.push_back(e.value("text", ""));
    return out;
}

std::vector<std::string> RunResult::hostCalls() const {
    std::vector<std::string> out;
    for (const json& e : all("host")) out.push_back(e.value("method", ""));
    return out;
}

// The null result can go straight to findNodes, which finds nothing in it.
json RunResult::lastDump() const {
    const std::vector<json> dumps = all("dump");
    return dumps.empty() ? json() : dumps.back();
}

json RunResult::dump(std::size_t n) const {
    const std::vector<json> dumps = all("dump");
    return n < dumps.size() ? dumps[n] : json();
}

std::string makeTempDir() {
    static std::once_flag once;
    std::call_once(once, [] { std::atexit(removeTempDirs); });
    // mkdtemp overwrites the six X in place, so afterwards the pattern is the real path.
    std::string pattern = (fs::temp_directory_path() / "tovimo-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        ADD_FAILURE() << "cannot create a temporary folder";
        return {};
    }
    tempDirs().push_back(pattern);
    return pattern;
}

RunResult runHeadless(const std::string& script, const RunOptions& options) {
    RunResult result;
    const std::string work = makeTempDir();
    // Kept apart from the work folder, so the script and trace never lie among the shell's data.
    // Passing one run's dataDir to the next lets them share settings.
    result.dataDir = options.dataDir.empty() ? makeTempDir() : options.dataDir;
    const std::string scriptFile = work + "/script.txt";
    const std::string traceFile = work + "/trace.jsonl";
    const std::string stdoutFile = work + "/stdout.txt";
    const std::string stderrFile = work + "/stderr.txt";
    writeAll(scriptFile, script);

    std::vector<std::string> args;
    std::string shell = TOVIMO_SHELL_PATH, assets = bundledAssets();
    if (options.asUser >= 0) {
        // The other user writes the trace into the run's folder.
        fs::permissions(work, fs::perms::all);
        const std::string id = std::to_string(options.asUser);
        // User and group get the same number. Clearing the groups takes away access the test's
        // user had through them, and "--" keeps setpriv from reading the shell's switches as its
        // own.
        args = {"/usr/bin/setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups", "--"};
        shell = stagedForOtherUsers().shell;
        assets = stagedForOtherUsers().assets;
    }
    args.insert(args.end(),
                {shell, "--headless", "--script", scriptFile, "--trace", traceFile, "--assets",
                 options.assetsDir.empty() ? assets : options.assetsDir, "--host", options.host});
    // A field left at its default adds no switch, so the shell's own default applies. For
    // hostScaleAfter 0 is a real value, hence the test for >= 0.
    if (!options.noDataArg) args.insert(args.end(), {"--data", result.dataDir});
    if (!options.frame.empty()) args.insert(args.end(), {"--frame", options.frame});
    if (!options.hostScale.empty()) args.insert(args.end(), {"--host-scale", options.hostScale});
    if (options.hostScaleAfter >= 0)
        args.insert(args.end(), {"--host-scale-after", std::to_string(options.hostScaleAfter)});
    if (!options.arc4random.empty()) args.insert(args.end(), {"--arc4random", options.arc4random});
    args.insert(args.end(), options.extraArgs.begin(), options.extraArgs.end());

    result.exitCode = spawnAndWait(args, options, stdoutFile, stderrFile);
    result.stdoutText = readAll(stdoutFile);
    result.stderrText = readAll(stderrFile);
    std::istringstream lines(readAll(traceFile));
    int lineNo = 0;
    for (std::string line; std::getline(lines, line);) {
        ++lineNo;
        // The last argument turns exceptions off: bad text gives a discarded value, which fails
        // the test but lets the later lines be read.
        json parsed = json::parse(line, nullptr, false);
        if (parsed.is_discarded() || !parsed.is_object()) {
            ADD_FAILURE() << "trace line " << lineNo << " is not a JSON object: " << line;
            continue;
        }
        result.events.push_back(std::move(parsed));
    }
    // Other non-zero codes are no failure here; the caller judges them by exitCode.
    if (result.exitCode == -1)
        ADD_FAILURE() << "the shell did not run to the end\n" << result.stderrText;
    return result;
}

// Depth-first: every node whose `key` is `value` (strings compare as text,
// other values by their JSON text).
std::vector<json> findNodes(const json& dump, const std::string& key, const std::string& value) {
    std::vector<json> out;
    if (!dump.is_object() || !dump.contains("nodes")) return out;
    for (const json& node : dump["nodes"]) {
        if (!node.contains(key)) continue;
        const json& v = node[key];
        // "3" matches both the text "3" and the number 3, but the number 1.0 has the JSON text
        // "1.0" and does not match "1".
        if ((v.is_string() && v.get<std::string>() == value) ||
            (!v.is_string() && v.dump() == value))
            out.push_back(node);
    }
    return out;
}

json findNode(const json& dump, const std::string& key, const std::string& value) {
    std::vector<json> found = findNodes(dump, key, value);
    if (found.empty()) {
        // This does not stop the test: the caller goes on with a null node, for which tapOn gives
        // "tap 0 0".
        ADD_FAILURE() << "no node with " << key << " = " << value;
        return json();
    }
    return found.front();
}

std::pair<double, double> centreOf(const json& node) {
    // A box is left, top, width, height: [100, 50, 40, 20] has its middle at 120, 60.
    if (!node.is_object() || !node.contains("box") || node["box"].size() != 4) return {0, 0};
    const json& b = node["box"];
    return {b[0].get<double>() + b[2].get<double>() / 2,
            b[1].get<double>() + b[3].get<double>() / 2};
}

std::string tapOn(const json& node) {
    const auto [x, y] = centreOf(node);
    std::ostringstream s;
    // 17 digits carry a double exactly, where the default six would turn 1234.567 into 1234.57. No
    // newline is added, so a script has to supply it.
    s.precision(17);
    s << "tap " << x << " " << y;
    return s.str();
}

std::string bundledAssets() {
    return TOVIMO_ASSETS_DIR;
}

}  // namespace tovimo::test
