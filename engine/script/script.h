// engine/script/script.h - the script language of scripted runs (headless or in a window).
//
// One command per line; '#' starts a comment; blank lines are ignored.
//   wait S | frames N | tap X Y | down X Y | move X Y | up X Y | cancel
//   key NAME (engine/platform/keys.h) | background | foreground | dump | shot FILE.png
//   tapimage FILE: a tap on the middle of the first shown sprite of the
//   running scene that shows image FILE, as a child taps what it sees; no
//   touch at all when none shows it
// Parsing never throws: a bad line gives an error naming its line number.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace engine::script {

struct Command {
    enum class Kind {
        Wait,
        Frames,
        Tap,
        Down,
        Move,
        Up,
        Cancel,
        Key,
        Background,
        Foreground,
        Dump,
        Shot,
        TapImage
    };
    Kind kind;
    int line = 0;
    double seconds = 0;  // wait
    long frames = 0;     // frames
    float x = 0, y = 0;  // tap/down/move/up (design space, origin bottom left)
    std::string arg;     // key name, shot file, image
};

struct ParseError {
    int line = 0;
    std::string message;  // "line 3: unknown command 'jump'"
};

struct Script {
    std::vector<Command> commands;
    std::optional<ParseError> error;  // set: the commands before it are valid
};

Script parseScript(const std::string& text);

// The largest script read; a real one is a few KiB.
constexpr std::size_t kMaxScriptBytes = std::size_t{16} << 20;

// The text of a script file ("-" is standard input, which may be a pipe).
// nullopt when it cannot be read, is not a regular file (a folder, a
// device such as /dev/zero, a FIFO) or holds more than kMaxScriptBytes,
// with `why` (when given) saying which, in a few words; nothing past the
// limit is read.
std::optional<std::string> readScriptFile(const std::string& file, std::string* why = nullptr);

}  // namespace engine::script
