// The desktop data folder, from the environment and the password database.
#include "engine/store/data_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace engine {

namespace {

// Picks a data folder in two stages. defaultDataFolder gathers the environment values and, if
// needed, the password database's home; chooseDataFolder then decides from its arguments alone, so
// it can be run with made-up values. Null, empty and relative paths all fail the test here.
bool isAbsolute(const char* path) {
    return path && path[0] == '/';
}

}  // namespace

DataFolder chooseDataFolder(const std::string& app, const char* xdgDataHome, const char* home,
                            const std::optional<std::string>& passwdHome) {
    DataFolder out;
    if (isAbsolute(xdgDataHome)) {
        // "/data" with app "pong" gives "/data/pong"; the home is not looked at.
        out.path = std::string(xdgDataHome) + "/" + app;
        return out;
    }
    if (xdgDataHome && *xdgDataHome) {
        out.notes.push_back(std::string("XDG_DATA_HOME \"") + xdgDataHome +
                            "\" is not an absolute path; ignored");
    }
    std::string base;
    if (isAbsolute(home)) {
        base = home;
    } else if (passwdHome && isAbsolute(passwdHome->c_str())) {
        base = *passwdHome;
    } else {
        // `path` stays empty here, which is how callers recognise the failure.
        out.problem =
            std::string(home && *home ? "HOME is not an absolute path" : "HOME is not set") +
            " and the password database has no home folder for this user";
        return out;
    }
    out.path = base + "/.local/share/" + app;
    return out;
}

std::optional<std::string> passwdHomeFolder() {
    // sysconf returns -1 when the system states no limit.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // ERANGE means the buffer was too small, so it doubles until the call fits or has been tried
    // with at least 1 MiB.
    while (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
           buffer.size() < (1u << 20)) {
        buffer.resize(buffer.size() * 2);
    }
    if (!found || !found->pw_dir || !*found->pw_dir) return std::nullopt;
    // Copied because pw_dir points into the local buffer.
    return std::string(found->pw_dir);
}

DataFolder defaultDataFolder(const std::string& app) {
    const char* home = std::getenv("HOME");
    // The database is asked only when HOME cannot be used.
    const std::optional<std::string> passwd = isAbsolute(home) ? std::nullopt : passwdHomeFolder();
    return chooseDataFolder(app, std::getenv("XDG_DATA_HOME"), home, passwd);
}

}  // namespace engine
