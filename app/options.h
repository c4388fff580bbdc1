// app/options.h - the command line of every program that runs the game:
// the desktop shell, the page's program (the page passes it the same words)
// and, later, a phone's.
//
//   tovimo [--headless --script FILE] [--trace FILE] [--data DIR] [--assets DIR]
//          [--frame WxH] [--host scripted|empty|throwing|desktop|demo|none]
//          [--host-scale F] [--host-scale-after N] [--arc4random LIST]
//          [--screen-inches D | --screen-mm WxH] [--fullscreen] [--log]
// Without --headless the game opens in a window (default host: desktop).
// helpText() says what each option does; it is what --help prints, and
// versionText() what --version prints.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tovimo::app {

struct Options {
    bool headless = false;
    std::string script;     // file, or "-" for standard input
    std::string trace;      // "" = standard output (headless) / no trace (window)
    std::string dataDir;    // "" = the per-user data folder
    std::string assetsDir;  // "" = the bundled assets
    int frameWidth = 1024, frameHeight = 768;
    // The screen's physical size: its diagonal at the frame's (or window's)
    // shape, or its width and height; 0 = the display's own answer
    // (unknown headless).
    double screenInches = 0;
    double screenMmWidth = 0, screenMmHeight = 0;
    std::string host;  // "" = scripted (headless) or desktop (window)
    double hostScale = 1.0;
    long hostScaleAfter = 0;
    std::vector<uint32_t> arc4random;
    bool fullscreen = false;
    bool log = false;  // the debug log on standard error too
};

struct ParseResult {
    Options options;
    std::optional<std::string> error;  // one line, for exit code 2
    bool help = false;
    bool version = false;
};

ParseResult parseOptions(int argc, char** argv);

// What the --help text may promise: an installed game has no Java test
// hosts, and its documentation lives elsewhere than in the repository.
struct HelpContext {
    bool testHosts = true;                         // scripted, empty and throwing can start
    std::string headlessDoc = "docs/headless.md";  // where the headless contract is
};

// The --help text: every option that works here, the keys of the window,
// where the docs are.
std::string helpText(const HelpContext& context = {});

// "tovimo VERSION", one line.
std::string versionText();

// Whether the debug log also goes to standard error: --log, or TOVIMO_LOG=1
// in the environment. Otherwise it reaches the trace only.
bool debugLogToStderr(const Options& options);

}  // namespace tovimo::app
