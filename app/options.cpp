// Parsing the programs' command line into Options; every error is one line.
#include "app/options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string_view>

#include "engine/core/float_text.h"

namespace tovimo::app {

namespace {

// The host variants the shell can load.
constexpr std::string_view kHosts[] = {"scripted", "empty", "throwing", "desktop", "demo", "none"};

// The help text is cut into pieces because helpText() leaves some out or swaps them. This piece
// ends inside the --host list, so whatever follows it has to be host lines indented to the same
// column.
constexpr const char* kHelpHead =
    "usage: tovimo [options]                         play in a window\n"
    "       tovimo --headless --script FILE [options] play a script with no window\n"
    "\n"
    "Options:\n"
    "  --fullscreen        start in full screen (F11 toggles it)\n"
    "  --data DIR          keep the settings (settings.xml) in DIR; default\n"
    "                      $XDG_DATA_HOME/tovimo, else ~/.local/share/tovimo\n"
    "  --assets DIR        load pictures and sounds from DIR; default $TOVIMO_ASSETS,\n"
    "                      else the installed or the repository's assets\n"
    "  --frame WxH         the window (or headless screen) in pixels; default 1024x768\n"
    "  --screen-inches D   the screen's diagonal in inches, at the frame's shape (a\n"
    "                      family host gives small screens larger keys)\n"
    "  --screen-mm WxH     the screen's width and height in millimetres\n"
    "  --host NAME         the host the game calls:\n"
    "                        desktop   the window's default, built in: exit dialog,\n"
    "                                  a parental gate before share, rate, more\n"
    "                                  games, and the parents' corner\n"
    "                        demo      desktop plus what the phone's host shows:\n"
    "                                  a banner and full-screen ad cards\n";

// The Java test hosts, where their jars are installed beside the shell.
constexpr const char* kHelpTestHosts =
    "                        scripted  a Java class that records each call (the\n"
    "                                  headless default)\n"
    "                        empty, throwing, none   for tests (Java classes with\n"
    "                                  no methods or whose every call throws; no\n"
    "                                  host at all)\n";
// Stands in for kHelpTestHosts and, like it, closes the --host list, so each of the two has to
// name the headless default itself.
constexpr const char* kHelpNoTestHosts =
    "                        none      no host at all\n"
    "                      (headless, the default is desktop)\n";

constexpr const char* kHelpOptions =
    "  --log               also write the debug log to standard error (as does\n"
    "                      TOVIMO_LOG=1); otherwise it goes to the trace only\n"
    "  --headless          no window, no sound: needs --script\n"
    "  --script FILE       the commands to run (FILE may be - for standard input);\n"
    "                      in a window they drive it as a user would\n"
    "  --trace FILE        write every event as JSON Lines to FILE (headless default:\n"
    "                      standard output)\n";
// Kept apart from the other options because only the scripted host uses these two; helpText()
// leaves them out together with the test hosts.
constexpr const char* kHelpScaleOptions =
    "  --host-scale F      what the scripted host answers for the screen's scale\n"
    "  --host-scale-after N   answer 1.0 to the first N scale calls, then F\n";
constexpr const char* kHelpTail =
    "  --arc4random LIST   comma-separated values the random source returns in turn\n"
    "  -h, --help          this text\n"
    "  --version           the version\n"
    "\n"
    "Keys in the window:\n"
    "  Escape, Backspace   back (on the main screen: asks whether to leave)\n"
    "  F11                 full screen on and off\n"
    "  a-z, 0-9            press the same key in the letter and number games\n"
    "                      (0 is 10)\n"
    "  0-9, Enter, Backspace   on the parental gate: its keys, OK and Clear\n"
    "  closing the window  saves and quits\n"
    "\n";
constexpr const char* kHelpExitCodes =
    "Exit codes: 0 done, 1 could not start (no display, or a Java host's VM),\n"
    "2 bad option or script line, 3 the trace could not be written (a full disk).\n";

// Parses all of `s` as a base 10 integer. from_chars stops at the first character it can't use, so
// the test on res.ptr is what refuses "12px"; res.ec covers values too large for T. Leading blanks
// and a plus sign are refused, and so is a minus sign when T is unsigned.
template <class T>
bool wholeNumber(std::string_view s, T& out) {
    auto res = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && res.ec == std::errc() && res.ptr == s.data() + s.size();
}

// For a double argument C++ prefers this plain function to the template above, so callers use one
// name for both kinds of number.
bool wholeNumber(std::string_view s, double& out) {
    return engine::parseWholeDouble(s, out);
}

// "800x600" splits at index 3 into "800" and "600". "800x600x2" fails because its second part,
// "600x2", is not a whole number. `w` can already be overwritten when the answer is false, so the
// caller must not use the sizes after a failure.
bool parseFrame(const std::string& s, int& w, int& h) {
    const auto x = s.find('x');
    if (x == std::string::npos) return false;
    std::string_view all(s);
    return wholeNumber(all.substr(0, x), w) && wholeNumber(all.substr(x + 1), h) && w > 0 &&
           h > 0 && w <= 16384 && h <= 16384;
}

// Traced on "7,42": the first pass reads "7" and drops two characters, the second finds no comma,
// reads "42" and ends the loop. An empty part is an error, so "", "7," and "7,,42" are all
// refused.
bool parseList(const std::string& s, std::vector<uint32_t>& out) {
    std::vector<uint32_t> values;
    std::string_view rest(s);
    while (true) {
        const auto comma = rest.find(',');
        uint32_t v = 0;
        if (!wholeNumber(rest.substr(0, comma), v)) return false;
        values.push_back(v);
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    // Stored only once the whole list is good, and in place of what was there: a second
    // --arc4random replaces the first list, it does not add to it.
    out = std::move(values);
    return true;
}

// One option that takes a value: its name and how it stores the value
// (returns an error text, or "" when the value is good).
struct ValueOption {
    const char* name;
    std::function<std::string(Options&, const std::string&)> apply;
};

// An option whose value is stored as given in the text member `field`.
ValueOption textOption(const char* name, std::string Options::*field) {
    // The member pointer is captured by value because the lambda lives on in the static table
    // after this function has returned. Any text is accepted, including an empty one, which puts
    // the field back to its default meaning.
    return {name, [field](Options& o, const std::string& v) {
                o.*field = v;
                return std::string();
            }};
}

// Built on the first call and unchanged afterwards, so parseOptions() may keep a pointer to an
// entry. A new option that takes a value needs an entry here and its lines in the help pieces
// above.
const std::vector<ValueOption>& valueOptions() {
    static const std::vector<ValueOption> table = {
        textOption("--script", &Options::script),
        textOption("--trace", &Options::trace),
        textOption("--data", &Options::dataDir),
        textOption("--assets", &Options::assetsDir),
        {"--frame",
         [](Options& o, const std::string& v) {
             return parseFrame(v, o.frameWidth, o.frameHeight)
                        ? std::string()
                        : "--frame needs WxH with sizes 1 to 16384, got '" + v + "'";
         }},
        {"--host",
         [](Options& o, const std::string& v) {
             for (std::string_view h : kHosts)
                 if (v == h) {
                     o.host = v;
                     return std::string();
                 }
             // The names are written out by hand here and in the help text, so a change to kHosts
             // has to be made in those places too.
             return "--host must be scripted, empty, throwing, desktop, demo or none, got '" + v +
                    "'";
         }},
        {"--screen-inches",
         [](Options& o, const std::string& v) {
             double d = 0;
             // A NaN fails both comparisons, so it is refused without a test of its own.
             if (wholeNumber(std::string_view(v), d) && d > 0 && d < 1000) {
                 o.screenInches = d;
                 return std::string();
             }
             return "--screen-inches needs a diagonal above 0 and under 1000, got '" + v + "'";
         }},
        {"--screen-mm",
         [](Options& o, const std::string& v) {
             const auto x = v.find('x');
             const std::string_view all(v);
             // Read into locals first so that the width and height are stored together or not at
             // all.
             double w = 0, h = 0;
             if (x != std::string::npos && wholeNumber(all.substr(0, x), w) &&
                 wholeNumber(all.substr(x + 1), h) && w > 0 && h > 0 && w < 1e5 && h < 1e5) {
                 o.screenMmWidth = w;
                 o.screenMmHeight = h;
                 return std::string();
             }
             return "--screen-mm needs WxH in millimetres above 0, got '" + v + "'";
         }},
        {"--host-scale",
         [](Options& o, const std::string& v) {
             double f = 0;
             // Finiteness is the only condition on the value: zero and negative scales are not
             // turned away here.
             if (wholeNumber(std::string_view(v), f) && std::isfinite(f)) {
                 o.hostScale = f;
                 return std::string();
             }
             return "--host-scale needs a number, got '" + v + "'";
         }},
        {"--host-scale-after",
         [](Options& o, const std::string& v) {
             long n = 0;
             if (wholeNumber(std::string_view(v), n) && n >= 0) {
                 o.hostScaleAfter = n;
                 return std::string();
             }
             return "--host-scale-after needs a whole number >= 0, got '" + v + "'";
         }},
        {"--arc4random",
         [](Options& o, const std::string& v) {
             return parseList(v, o.arc4random)
                        ? std::string()
                        : "--arc4random needs comma-separated unsigned 32-bit values, got '" + v +
                              "'";
         }},
    };
    return table;
}

}  // namespace

// Accepts "--name value" and "--name=value".
ParseResult parseOptions(int argc, char** argv) {
    ParseResult result;
    Options& o = result.options;
    // Returns a copy of `result`, so the options read before the error are still in it; callers
    // have to look at `error` before using them.
    const auto fail = [&](std::string message) {
        result.error = std::move(message);
        return result;
    };
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Help and version end the parse at once, so later words and the checks after the loop are
        // skipped. Words are read left to right, though: a bad option placed before --help is
        // still reported as an error.
        if (arg == "--help" || arg == "-h") {
            result.help = true;
            return result;
        }
        if (arg == "--version") {
            result.version = true;
            return result;
        }
        if (arg == "--headless") {
            o.headless = true;
            continue;
        }
        if (arg == "--fullscreen") {
            o.fullscreen = true;
            continue;
        }
        if (arg == "--log") {
            o.log = true;
            continue;
        }
        std::string value;
        bool hasValue = false;
        // Cuts at the first '=' only, so "--data=/a=b" gives the value "/a=b". The plain switches
        // were compared before this point, which is why "--headless=1" ends up as an unknown
        // option.
        if (const auto eq = arg.find('='); eq != std::string::npos && arg.rfind("--", 0) == 0) {
            value = arg.substr(eq + 1);
            arg.erase(eq);
            // A flag of its own, since the value may be empty: "--trace=" sets an empty value and
            // does not take the next word.
            hasValue = true;
        }
        const ValueOption* option = nullptr;
        for (const ValueOption& v : valueOptions())
            if (arg == v.name) option = &v;
        if (!option) return fail("unknown option '" + arg + "' (try --help)");
        if (!hasValue) {
            if (i + 1 >= argc) return fail(arg + " needs a value");
            // The next word is taken whatever it looks like, which lets "--script -" and values
            // with a minus sign through. It also means that "--data --help" names a folder and
            // shows no help.
            value = argv[++i];
        }
        // Each apply overwrites its field, so when an option is repeated the last one counts.
        if (std::string error = option->apply(o, value); !error.empty()) return fail(error);
    }
    // These checks wait until all words are read because the options may come in any order:
    // "--headless --script f" and "--script f --headless" are both fine.
    if (o.headless && o.script.empty()) return fail("--headless needs --script FILE (or -)");
    if (o.fullscreen && o.headless) return fail("--fullscreen has no meaning with --headless");
    return result;
}

std::string helpText(const HelpContext& context) {
    std::string text = kHelpHead;
    // testHosts changes only what is printed; parseOptions() accepts the same hosts and scale
    // options either way.
    text += context.testHosts ? kHelpTestHosts : kHelpNoTestHosts;
    text += kHelpOptions;
    if (context.testHosts) text += kHelpScaleOptions;
    text += kHelpTail;
    text += "Headless scripts, their commands and the trace: " + context.headlessDoc + "\n";
    text += kHelpExitCodes;
    return text;
}

std::string versionText() {
    return std::string("tovimo ") + TOVIMO_VERSION + "\n";
}

bool debugLogToStderr(const Options& options) {
    if (options.log) return true;
    const char* env = std::getenv("TOVIMO_LOG");
    // The null test has to come first: getenv gives null for an unset variable, and a string_view
    // must not be built from that. Only the exact text "1" turns the log on, not "true" or "01".
    return env && std::string_view(env) == "1";
}

}  // namespace tovimo::app
