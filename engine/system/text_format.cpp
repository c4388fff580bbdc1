// Formats in one pass for the usual short line, in two for a long one.
#include "engine/system/text_format.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/system/log.h"

namespace engine {

namespace {
std::atomic<std::uint64_t> g_formatted{0};

// Fixed-point text of a double by std::to_chars, the same bytes as printf's
// "%.Nf" (both round the exact binary value correctly); where the standard
// library has no floating-point to_chars (the browser build's), printf
// itself. Not-finite values go to printf too.
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
constexpr bool kFloatToChars = true;
bool appendFixed(std::string& out, double v, int precision) {
    if (!std::isfinite(v)) return false;
    char buf[384];  // DBL_MAX has 309 integer digits
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, precision);
    if (res.ec != std::errc()) return false;
    out.append(buf, res.ptr);
    return true;
}
#else
constexpr bool kFloatToChars = false;
bool appendFixed(std::string&, double, int) {
    return false;
}
#endif

template <class T>
void appendInt(std::string& out, T v) {
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, res.ptr);
}

// What a conversion of the fast path is: the plain ones only, no flags or
// width ("%d", "%ld", "%zu", "%s", "%c", "%f", "%.3f", "%%").
enum class Conv {
    Int,
    Long,
    LongLong,
    UInt,
    ULong,
    ULongLong,
    Size,
    SSize,
    Str,
    Char,
    Fixed,
    Percent
};

// Reads the conversion starting after '%' at `p`; false for anything else.
bool readConv(const char*& p, Conv& conv, int& precision) {
    precision = 6;
    if (*p == '.') {
        ++p;
        if (*p < '0' || *p > '9') return false;
        precision = *p++ - '0';
        if (*p >= '0' && *p <= '9') precision = precision * 10 + (*p++ - '0');
        if (*p != 'f') return false;
    }
    const auto take = [&p, &conv](Conv c, int length) {
        conv = c;
        p += length;
        return true;
    };
    switch (p[0]) {
        case 'd':
        case 'i':
            return take(Conv::Int, 1);
        case 'u':
            return take(Conv::UInt, 1);
        case 's':
            return take(Conv::Str, 1);
        case 'c':
            return take(Conv::Char, 1);
        case 'f':
            return kFloatToChars && take(Conv::Fixed, 1);
        case '%':
            return take(Conv::Percent, 1);
        case 'z':
            if (p[1] == 'u') return take(Conv::Size, 2);
            if (p[1] == 'd') return take(Conv::SSize, 2);
            return false;
        case 'l':
            if (p[1] == 'd' || p[1] == 'i') return take(Conv::Long, 2);
            if (p[1] == 'u') return take(Conv::ULong, 2);
            if (p[1] == 'l' && (p[2] == 'd' || p[2] == 'i')) return take(Conv::LongLong, 3);
            if (p[1] == 'l' && p[2] == 'u') return take(Conv::ULongLong, 3);
            return false;
        default:
            return false;
    }
}

// True when every conversion of `format` is one the fast path writes.
bool fastFormat(const char* format) {
    for (const char* p = format; (p = std::strchr(p, '%')) != nullptr;) {
        ++p;
        Conv conv{};
        int precision = 0;
        if (!readConv(p, conv, precision)) return false;
    }
    return true;
}

// Formats `format` (fastFormat() said yes) with `args`. False when a value
// needs printf after all (a not-finite double, a null string).
bool formatFast(const char* format, va_list args, std::string& out) {
    for (const char* p = format;;) {
        const char* percent = std::strchr(p, '%');
        if (!percent) {
            out.append(p);
            return true;
        }
        out.append(p, percent);
        p = percent + 1;
        Conv conv{};
        int precision = 6;
        readConv(p, conv, precision);
        switch (conv) {
            case Conv::Int:
                appendInt(out, va_arg(args, int));
                break;
            case Conv::Long:
                appendInt(out, va_arg(args, long));
                break;
            case Conv::LongLong:
                appendInt(out, va_arg(args, long long));
                break;
            case Conv::UInt:
                appendInt(out, va_arg(args, unsigned));
                break;
            case Conv::ULong:
                appendInt(out, va_arg(args, unsigned long));
                break;
            case Conv::ULongLong:
                appendInt(out, va_arg(args, unsigned long long));
                break;
            case Conv::Size:
                appendInt(out, va_arg(args, std::size_t));
                break;
            case Conv::SSize:
                appendInt(out, va_arg(args, long));
                break;
            case Conv::Str: {
                const char* s = va_arg(args, const char*);
                if (!s) return false;
                out.append(s);
                break;
            }
            case Conv::Char:
                out += static_cast<char>(va_arg(args, int));
                break;
            case Conv::Fixed:
                if (!appendFixed(out, va_arg(args, double), precision)) return false;
                break;
            case Conv::Percent:
                out += '%';
                break;
        }
    }
}

}  // namespace

// Plain conversions are written straight into the string (std::to_chars);
// any other format goes to vsnprintf, into a stack buffer on a copy of
// `args`, and only a text that does not fit is written again, straight into
// the string, with the caller's `args`.
void formatTextInto(std::string& text, const char* format, va_list args, int& length) {
    g_formatted.fetch_add(1, std::memory_order_relaxed);
    text.clear();
    if (fastFormat(format)) {
        va_list copy;
        va_copy(copy, args);
        const bool done = formatFast(format, copy, text);
        va_end(copy);
        if (done && text.size() <= 0x7fffffff) {
            length = static_cast<int>(text.size());
            return;
        }
        text.clear();
    }
    char small[256];
    va_list copy;
    va_copy(copy, args);
    length = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (length <= 0) return;
    const auto size = static_cast<std::size_t>(length);
    if (size < sizeof small) {
        text.assign(small, size);
        return;
    }
    text.resize(size);
    std::vsnprintf(text.data(), size + 1, format, args);
}

std::string formatText(const char* format, va_list args, int& length) {
    std::string text;
    formatTextInto(text, format, args, length);
    return text;
}

std::uint64_t logFormatCount() {
    return g_formatted.load(std::memory_order_relaxed);
}

std::string printableText(const std::string& s, std::size_t max) {
    std::string out;
    for (std::size_t i = 0; i < s.size() && i < max; ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 || c == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    if (s.size() > max) out += "... (" + std::to_string(s.size()) + " bytes)";
    return out;
}

}  // namespace engine
