// Fuzzes the parser of the headless script language.
//
// Checks the parser's promises: no throw, an error names a line inside the
// text and every command before it comes from an earlier line; and the
// commands it accepted, written back out as a script, parse to the same
// commands.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/script/script.h"
#include "engine/system/log.h"

namespace {

using engine::script::Command;

// One command as script text (the inverse of the parser for valid commands).
std::string formatCommand(const Command& c) {
    char buf[96];
    auto point = [&](const char* word) {
        std::snprintf(buf, sizeof buf, "%s %.9g %.9g", word, c.x, c.y);
        return std::string(buf);
    };
    switch (c.kind) {
        case Command::Kind::Wait:
            std::snprintf(buf, sizeof buf, "wait %.17g", c.seconds);
            return buf;
        case Command::Kind::Frames:
            return "frames " + std::to_string(c.frames);
        case Command::Kind::Tap:
            return point("tap");
        case Command::Kind::Down:
            return point("down");
        case Command::Kind::Move:
            return point("move");
        case Command::Kind::Up:
            return point("up");
        case Command::Kind::Cancel:
            return "cancel";
        case Command::Kind::Key:
            return "key " + c.arg;
        case Command::Kind::Background:
            return "background";
        case Command::Kind::Foreground:
            return "foreground";
        case Command::Kind::Dump:
            return "dump";
        case Command::Kind::Shot:
            return "shot " + c.arg;
        case Command::Kind::TapImage:
            return "tapimage " + c.arg;
    }
    return "";
}

int countLines(const std::string& text) {
    int lines = 1;
    for (char ch : text) lines += ch == '\n';
    return lines;
}

bool sameCommand(const Command& a, const Command& b) {
    auto sameNumber = [](double p, double q) { return p == q || (std::isnan(p) && std::isnan(q)); };
    return a.kind == b.kind && sameNumber(a.seconds, b.seconds) && a.frames == b.frames &&
           sameNumber(a.x, b.x) && sameNumber(a.y, b.y) && a.arg == b.arg;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogToStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto script = engine::script::parseScript(text);
    const int lines = countLines(text);

    int previous = 0;
    for (const Command& c : script.commands) {
        // Line numbers start at 1, stay inside the text and never go back.
        if (c.line < 1 || c.line > lines || c.line <= previous) std::abort();
        previous = c.line;
        // Time only moves forward: no negative or non-finite waits.
        if (c.kind == Command::Kind::Wait && !(c.seconds >= 0 && std::isfinite(c.seconds))) {
            std::abort();
        }
        if (c.kind == Command::Kind::Frames && c.frames < 0) std::abort();
    }
    if (script.error) {
        if (script.error->line < 1 || script.error->line > lines) std::abort();
        if (script.error->line <= previous) std::abort();
        const std::string prefix = "line " + std::to_string(script.error->line) + ":";
        if (script.error->message.rfind(prefix, 0) != 0) std::abort();
    }

    // The accepted commands, printed one per line, must parse back exactly.
    std::string again;
    for (const Command& c : script.commands) again += formatCommand(c) + "\n";
    const auto reparsed = engine::script::parseScript(again);
    if (reparsed.error || reparsed.commands.size() != script.commands.size()) std::abort();
    for (std::size_t i = 0; i < script.commands.size(); ++i) {
        if (!sameCommand(script.commands[i], reparsed.commands[i])) std::abort();
    }
    return 0;
}
