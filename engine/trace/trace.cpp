// The JSON Lines trace: value helpers, the sink and the frame clock.
#include "engine/trace/trace.h"

#include <cmath>
#include <cstdint>

#include "engine/core/float_text.h"

namespace engine::trace {

namespace {

FILE* g_sink = nullptr;
bool g_ownsSink = false;
double g_clock = 0.0;

// Length of the valid UTF-8 sequence starting at s[i], or 0 if it is invalid
// (bad lead byte, missing continuation, overlong form, surrogate, > U+10FFFF).
std::size_t utf8SequenceLength(const std::string& s, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    std::size_t len = 0;
    uint32_t cp = 0;
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + len > s.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

}  // namespace

// Quotes `s` as a JSON string; invalid UTF-8 bytes become U+FFFD.
std::string str(const std::string& s) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(s.size() + 2);
    out += '"';
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            switch (c) {
                case '"':
                    out += "\\\"";
                    break;
                case '\\':
                    out += "\\\\";
                    break;
                case '\n':
                    out += "\\n";
                    break;
                case '\r':
                    out += "\\r";
                    break;
                case '\t':
                    out += "\\t";
                    break;
                case '\b':
                    out += "\\b";
                    break;
                case '\f':
                    out += "\\f";
                    break;
                default:
                    if (c < 0x20 || c == 0x7F) {
                        out += "\\u00";
                        out += hex[c >> 4];
                        out += hex[c & 0xF];
                    } else {
                        out += static_cast<char>(c);
                    }
            }
            ++i;
            continue;
        }
        const std::size_t len = utf8SequenceLength(s, i);
        if (len == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(s, i, len);
            i += len;
        }
    }
    out += '"';
    return out;
}

// Shortest text that reads back as the same double; null for NaN/infinity,
// which JSON cannot hold.
std::string num(double v) {
    if (!std::isfinite(v)) return "null";
    if (v == 0.0) return "0";  // also turns -0 into 0
    return shortestText(v);
}

// Shortest text that reads back as the same float (0.1f prints as 0.1).
std::string numFloat(float v) {
    if (!std::isfinite(v)) return "null";
    if (v == 0.0f) return "0";
    return shortestText(v);
}

std::string boolean(bool b) {
    return b ? "true" : "false";
}

// Opens the sink, closing any earlier one.
bool open(const std::string& file) {
    close();
    if (file.empty() || file == "-") {
        g_sink = stdout;
        g_ownsSink = false;
        return true;
    }
    g_sink = std::fopen(file.c_str(), "w");
    g_ownsSink = g_sink != nullptr;
    return g_sink != nullptr;
}

// Flushes and closes the sink; the trace is off afterwards.
void close() {
    if (!g_sink) return;
    std::fflush(g_sink);
    if (g_ownsSink) std::fclose(g_sink);
    g_sink = nullptr;
    g_ownsSink = false;
}

bool enabled() {
    return g_sink != nullptr;
}

// Builds one event line and writes it in a single call.
void emit(const char* ev, const std::vector<Field>& fields) {
    if (!g_sink) return;
    std::string line = "{\"t\":" + num(g_clock) + ",\"ev\":" + str(ev);
    for (const Field& f : fields) {
        line += ',';
        line += str(f.key);
        line += ':';
        line += f.json;
    }
    line += '}';
    emitRaw(line);
}

// Writes a complete line and flushes it, so a crash leaves whole lines only.
void emitRaw(const std::string& line) {
    if (!g_sink) return;
    // One locked write of line and newline: lines from two threads never mix.
    flockfile(g_sink);
    fwrite_unlocked(line.data(), 1, line.size(), g_sink);
    fputc_unlocked('\n', g_sink);
    fflush_unlocked(g_sink);
    funlockfile(g_sink);
}

void setClock(double seconds) {
    g_clock = seconds;
}
double clock() {
    return g_clock;
}

}  // namespace engine::trace
