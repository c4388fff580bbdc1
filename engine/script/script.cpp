// The script parser: one command per line, errors name their line.
#include "engine/script/script.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <vector>

#include "engine/core/float_text.h"
#include "engine/platform/keys.h"
#include "engine/system/atomic_file.h"

namespace engine::script {

constexpr double kMaxWaitSeconds = 365.0 * 24 * 3600;
constexpr std::size_t kMaxFileName = 4096;  // PATH_MAX

namespace {

using Kind = Command::Kind;

// How many arguments each command takes and what they are.
enum class Args { None, Seconds, Count, Point, Name, File, Image };

struct CommandSpec {
    const char* word;
    Kind kind;
    Args args;
};

constexpr CommandSpec kCommands[] = {
    {"wait", Kind::Wait, Args::Seconds},
    {"frames", Kind::Frames, Args::Count},
    {"tap", Kind::Tap, Args::Point},
    {"down", Kind::Down, Args::Point},
    {"move", Kind::Move, Args::Point},
    {"up", Kind::Up, Args::Point},
    {"cancel", Kind::Cancel, Args::None},
    {"key", Kind::Key, Args::Name},
    {"background", Kind::Background, Args::None},
    {"foreground", Kind::Foreground, Args::None},
    {"dump", Kind::Dump, Args::None},
    {"shot", Kind::Shot, Args::File},
    {"tapimage", Kind::TapImage, Args::Image},
};

constexpr std::size_t argCount(Args a) {
    switch (a) {
        case Args::None:
            return 0;
        case Args::Point:
            return 2;
        default:
            return 1;
    }
}

// A whole token as a finite double.
bool toDouble(const std::string& s, double& out) {
    return parseWholeDouble(s, out) && std::isfinite(out);
}

// A whole token as a non-negative integer.
bool toCount(const std::string& s, long& out) {
    auto res = std::from_chars(s.data(), s.data() + s.size(), out);
    return res.ec == std::errc() && res.ptr == s.data() + s.size() && out >= 0;
}

// A token as an error message quotes it: control bytes escaped, and cut to
// a few dozen bytes with its length said, so that the message stays one
// short line whatever the script holds.
std::string quotedToken(const std::string& token) {
    constexpr std::size_t kShown = 40;
    std::string out = "'";
    for (std::size_t i = 0; i < token.size() && i < kShown; ++i) {
        const auto c = static_cast<unsigned char>(token[i]);
        if (c < 0x20 || c == 0x7f) {
            static const char kHex[] = "0123456789abcdef";
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    out += "'";
    if (token.size() > kShown) out += "... (" + std::to_string(token.size()) + " bytes)";
    return out;
}

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

// Parses line by line; stops at the first bad line.
Script parseScript(const std::string& text) {
    Script script;
    // One command at most per line: room for all of them from the start, so
    // that the list is never copied while it grows. The text is read in
    // place, line by line.
    script.commands.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) +
                            1);
    std::string raw;
    int lineNo = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        raw.assign(text, pos, end - pos);
        pos = end + 1;
        ++lineNo;
        const auto fail = [&](const std::string& message) {
            script.error = ParseError{lineNo, "line " + std::to_string(lineNo) + ": " + message};
        };
        // A NUL would cut every C string made from the line (a file name,
        // the message itself) short without a word.
        if (const auto nul = raw.find('\0'); nul != std::string::npos) {
            fail("holds a NUL byte at column " + std::to_string(nul + 1));
            return script;
        }
        const auto hash = raw.find('#');
        if (hash != std::string::npos) raw.erase(hash);
        std::istringstream words(raw);
        std::vector<std::string> tokens;
        for (std::string w; words >> w;) tokens.push_back(w);
        if (tokens.empty()) continue;

        const CommandSpec* spec = nullptr;
        for (const CommandSpec& c : kCommands)
            if (tokens[0] == c.word) spec = &c;
        if (!spec) {
            fail("unknown command " + quotedToken(tokens[0]));
            return script;
        }
        const std::size_t want = argCount(spec->args);
        if (tokens.size() - 1 != want) {
            fail(std::string(spec->word) + " takes " + std::to_string(want) + " argument" +
                 (want == 1 ? "" : "s") + ", got " + std::to_string(tokens.size() - 1));
            return script;
        }
        Command cmd{};
        cmd.kind = spec->kind;
        cmd.line = lineNo;
        switch (spec->args) {
            case Args::None:
                break;
            case Args::Seconds:
                // A year of game time is far beyond any run; the bound keeps
                // the frame count a sane whole number.
                if (!toDouble(tokens[1], cmd.seconds) || !(cmd.seconds >= 0) ||
                    cmd.seconds > kMaxWaitSeconds) {
                    fail("wait needs seconds from 0 to 31536000, got " + quotedToken(tokens[1]));
                    return script;
                }
                break;
            case Args::Count:
                if (!toCount(tokens[1], cmd.frames)) {
                    fail("frames needs a whole number >= 0, got " + quotedToken(tokens[1]));
                    return script;
                }
                break;
            case Args::Point: {
                double x = 0, y = 0;
                // Points are floats: a number beyond float range would turn infinite.
                constexpr double kMaxPoint = std::numeric_limits<float>::max();
                if (!toDouble(tokens[1], x) || !toDouble(tokens[2], y) ||
                    std::fabs(x) > kMaxPoint || std::fabs(y) > kMaxPoint) {
                    fail(std::string(spec->word) + " needs two numbers, got " +
                         quotedToken(tokens[1] + " " + tokens[2]));
                    return script;
                }
                cmd.x = static_cast<float>(x);
                cmd.y = static_cast<float>(y);
                break;
            }
            case Args::Name:
                if (!keyForName(tokens[1])) {
                    fail("unknown key " + quotedToken(tokens[1]));
                    return script;
                }
                cmd.arg = tokens[1];
                break;
            case Args::File:
                if (tokens[1].size() > kMaxFileName) {
                    fail("shot file name is " + std::to_string(tokens[1].size()) +
                         " bytes long, more than " + std::to_string(kMaxFileName) + ": " +
                         quotedToken(tokens[1]));
                    return script;
                }
                if (!endsWith(tokens[1], ".png")) {
                    fail("shot needs a .png file name, got " + quotedToken(tokens[1]));
                    return script;
                }
                cmd.arg = tokens[1];
                break;
            case Args::Image:
                if (tokens[1].size() > kMaxFileName) {
                    fail("tapimage file name is " + std::to_string(tokens[1].size()) +
                         " bytes long, more than " + std::to_string(kMaxFileName) + ": " +
                         quotedToken(tokens[1]));
                    return script;
                }
                cmd.arg = tokens[1];
                break;
        }
        script.commands.push_back(std::move(cmd));
    }
    return script;
}

std::optional<std::string> readScriptFile(const std::string& file, std::string* why) {
    const auto refuse = [why](const std::string& reason) -> std::optional<std::string> {
        if (why) *why = reason;
        return std::nullopt;
    };
    const std::string limit = std::to_string(kMaxScriptBytes >> 20) + " MiB";
    int fd = 0;  // standard input
    if (file != "-") {
        // Not blocking on a FIFO or a device: they are refused below.
        fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) return refuse(atomic_file::errorText(errno));
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            const std::string kind = atomic_file::kindOf(st.st_mode);
            ::close(fd);
            return refuse("it is " + kind + ", not a regular file");
        }
        if (static_cast<std::uintmax_t>(st.st_size) > kMaxScriptBytes) {
            ::close(fd);
            return refuse("it holds " + std::to_string(st.st_size) + " bytes, more than the " +
                          limit + " a script may");
        }
    }
    std::string text;
    std::vector<char> buf(std::size_t{64} << 10);
    for (;;) {
        const ssize_t n = ::read(fd, buf.data(), buf.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN && fd == 0) {
            // Standard input left non-blocking by whoever started us.
            pollfd p{0, POLLIN, 0};
            ::poll(&p, 1, -1);
            continue;
        }
        if (n < 0) {
            const int e = errno;
            if (fd != 0) ::close(fd);
            return refuse(atomic_file::errorText(e));
        }
        if (n == 0) break;
        text.append(buf.data(), static_cast<std::size_t>(n));
        if (text.size() > kMaxScriptBytes) {
            if (fd != 0) ::close(fd);
            return refuse("it holds more than the " + limit + " a script may");
        }
    }
    if (fd != 0) ::close(fd);
    return text;
}

}  // namespace engine::script
