// engine/store/data_folder.h - where a desktop game keeps its settings.
//
// "$XDG_DATA_HOME/<app>" when XDG_DATA_HOME is an absolute path, else
// "<home>/.local/share/<app>". XDG_DATA_HOME that is empty or relative is
// ignored (a relative one would follow the current folder), with a note
// when it was set. The home is $HOME when that is an absolute path, else
// the user's home in the password database; never the current folder. With
// neither there is no data folder, and `problem` says so.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace engine {

struct DataFolder {
    std::string path;                // empty: none can be had
    std::string problem;             // why there is none
    std::vector<std::string> notes;  // settings that were ignored, one line each
};

// The choice itself, from the variables' values (null when unset) and the
// password database's home (nullopt when it has none).
DataFolder chooseDataFolder(const std::string& app, const char* xdgDataHome, const char* home,
                            const std::optional<std::string>& passwdHome);
// The same from this process's environment and user.
DataFolder defaultDataFolder(const std::string& app);
// The home folder of this process's user in the password database.
std::optional<std::string> passwdHomeFolder();

}  // namespace engine
