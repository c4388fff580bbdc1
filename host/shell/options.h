// host/shell/options.h - the desktop shell's command line.
//
//   tovimo [--headless --script FILE] [--trace FILE] [--data DIR] [--assets DIR]
//          [--frame WxH] [--host scripted|empty|desktop|none] [--host-scale F]
//          [--host-scale-after N] [--arc4random LIST] [--fullscreen]
// Without --headless the game opens in a window (default host: desktop).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tovimo::shell {

struct Options {
    bool headless = false;
    std::string script;     // file, or "-" for standard input
    std::string trace;      // "" = standard output (headless) / no trace (window)
    std::string dataDir;    // "" = the per-user data folder
    std::string assetsDir;  // "" = the bundled assets
    int frameWidth = 1024, frameHeight = 768;
    std::string host;  // "" = scripted (headless) or desktop (window)
    double hostScale = 1.0;
    long hostScaleAfter = 0;
    std::vector<uint32_t> arc4random;
    bool fullscreen = false;
};

struct ParseResult {
    Options options;
    std::optional<std::string> error;  // one line, for exit code 2
    bool help = false;
};

ParseResult parseOptions(int argc, char** argv);

}  // namespace tovimo::shell
