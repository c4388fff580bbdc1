// The JSON Lines trace: value helpers, the frame's buffer, the sink and the
// frame clock.
#include "engine/trace/trace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>

#include "engine/core/float_text.h"
#include "engine/system/text_format.h"

namespace engine::trace {

namespace {

// A frame's lines are written once they come to this many bytes, even
// before the frame ends (a dump of a large scene).
constexpr std::size_t kWriteAt = std::size_t{64} * 1024;

// The sink's lock: taken on every line, and almost never contended (only
// while a window starts, when a second thread logs too), so a flag that is
// tested and set costs a few instructions where a mutex costs sixty; a
// waiter yields its time slice.
class SpinLock {
public:
    void lock() {
        while (taken_.exchange(true, std::memory_order_acquire)) {
            while (taken_.load(std::memory_order_relaxed)) std::this_thread::yield();
        }
    }
    void unlock() { taken_.store(false, std::memory_order_release); }

private:
    std::atomic<bool> taken_{false};
};

struct Sink {
    SpinLock mutex;
    int fd = -1;
    bool ownsFd = false;
    bool failed = false;
    std::string name;
    std::string pending;  // whole lines not written yet
    std::string scratch;  // a debug-log line being formatted
    // The text of the clock's value clockOf, when clockValid.
    bool clockValid = false;
    double clockOf = 0.0;
    std::string clockText;
};

Sink& sink() {
    static auto* s = new Sink;  // never destroyed: threads may emit at exit
    return *s;
}

// Read without the lock on every emit: the common "off" case stays one
// load and a branch.
std::atomic<bool> g_on{false};
double g_clock = 0.0;

// Length of the valid UTF-8 sequence starting at s[i], or 0 if it is invalid
// (bad lead byte, missing continuation, overlong form, surrogate, > U+10FFFF).
std::size_t utf8SequenceLength(std::string_view s, std::size_t i) {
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

// Bytes that stand for themselves in a JSON string.
constexpr std::array<bool, 256> kPlain = [] {
    std::array<bool, 256> t{};
    for (int c = 0x20; c < 0x7F; ++c) t[c] = c != '"' && c != '\\';
    return t;
}();

// Writes `data` whole; on failure reports it once and cuts a regular file
// back to its last whole line. Called with the lock held.
void writeOut(Sink& s, std::string_view data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(s.fd, data.data() + done, data.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        const int e = n < 0 ? errno : ENOSPC;
        // What was written of this batch past its last newline is a torn line.
        const std::size_t lastNewline = data.substr(0, done).rfind('\n');
        const std::size_t torn =
            done - (lastNewline == std::string_view::npos ? 0 : lastNewline + 1);
        struct stat st {};
        if (torn > 0 && ::fstat(s.fd, &st) == 0 && S_ISREG(st.st_mode)) {
            const off_t at = ::lseek(s.fd, 0, SEEK_CUR);
            if (at >= static_cast<off_t>(torn)) {
                if (::ftruncate(s.fd, at - static_cast<off_t>(torn)) == 0)
                    ::lseek(s.fd, at - static_cast<off_t>(torn), SEEK_SET);
            }
        }
        s.failed = true;
        g_on.store(false, std::memory_order_relaxed);
        std::fprintf(stderr, "trace: cannot write to %s (%s); the trace ends here\n",
                     s.name.c_str(), std::strerror(e));
        std::fflush(stderr);
        return;
    }
}

void writePending(Sink& s) {
    if (s.pending.empty() || s.fd < 0 || s.failed) {
        s.pending.clear();
        return;
    }
    writeOut(s, s.pending);
    s.pending.clear();
}

// The shortest text that reads back as `v`, for 0.01 <= v < 10000 (among
// them the frame clock of the first 2.7 hours, on every line), found with
// exact integer arithmetic: the same text as std::to_chars(v), which costs
// about three times as much.
// False (nothing appended) outside that range, or where two texts of the
// shortest length might both read back (to_chars then decides).
bool appendShortFixed(std::string& out, double v) {
    if (!(v >= 0.01 && v < 10000.0)) return false;
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    // v = mantissa * 2^-shift exactly, mantissa in [2^52, 2^53).
    const uint64_t stored = bits & ((uint64_t{1} << 52) - 1);
    if (stored == 0) return false;  // a power of two: the gap below is narrower
    const uint64_t mantissa = stored | (uint64_t{1} << 52);
    const int shift = 1075 - static_cast<int>(bits >> 52);  // 39..59 in this range
    using u128 = unsigned __int128;
    static constexpr uint64_t kPow10[] = {1ull,
                                          10ull,
                                          100ull,
                                          1000ull,
                                          10000ull,
                                          100000ull,
                                          1000000ull,
                                          10000000ull,
                                          100000000ull,
                                          1000000000ull,
                                          10000000000ull,
                                          100000000000ull,
                                          1000000000000ull,
                                          10000000000000ull,
                                          100000000000000ull,
                                          1000000000000000ull,
                                          10000000000000000ull,
                                          100000000000000000ull,
                                          1000000000000000000ull};
    const u128 half = static_cast<u128>(1) << (shift - 1);
    const u128 mask = (half << 1) - 1;
    // With k decimals, m (the integer nearest v * 10^k) reads back as v when
    // |m * 10^-k - v| < 2^-shift / 2, that is 2 * |m * 2^shift - mantissa *
    // 10^k| < 10^k; when equal, only for an even mantissa (as readers round).
    // 1: reads back, with m set; 0: does not; -1: undecided (left to
    // to_chars).
    const auto test = [&](int k, uint64_t& m) {
        const u128 scaled = static_cast<u128>(mantissa) * kPow10[k];
        const u128 below = scaled & mask;
        if (below == half) {
            // Halfway between two integers: neither reads back unless both
            // do (a tie that only to_chars settles).
            return (half << 1) <= kPow10[k] ? -1 : 0;
        }
        m = static_cast<uint64_t>((scaled + half) >> shift);
        // The distance from scaled to the nearest multiple of 2^shift.
        const u128 distance = below < half ? below : (mask + 1) - below;
        const u128 twice = 2 * distance;
        if (twice < kPow10[k]) return 1;
        if (twice == kPow10[k] && (mantissa & 1) == 0) return 1;
        return 0;
    };
    // At most 17 significant digits are ever needed.
    const int integerDigits = v >= 1000  ? 4
                              : v >= 100 ? 3
                              : v >= 10  ? 2
                              : v >= 1   ? 1
                              : v >= 0.1 ? 0
                                         : -1;
    const int most = 17 - integerDigits;
    // Most values need 15 to 17 digits: try those first, then narrow down.
    uint64_t m = 0;
    int k = most - 2;
    int r = test(k, m);
    if (r < 0) return false;
    if (r == 0) {
        for (++k; k <= most; ++k) {
            r = test(k, m);
            if (r < 0) return false;
            if (r == 1) break;
        }
        if (r != 1) return false;
    } else {
        // k decimals read back; so do all above. Find the fewest.
        int low = 0, high = k;
        while (low < high) {
            const int mid = (low + high) / 2;
            uint64_t candidate = 0;
            const int t = test(mid, candidate);
            if (t < 0) return false;
            if (t == 1) {
                high = mid;
                m = candidate;
            } else {
                low = mid + 1;
            }
        }
        k = low;
        if (test(k, m) != 1) return false;
    }
    // The digits, two at a time from the right, with the point k from the end.
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    char digits[24];
    char* end = digits + sizeof digits;
    char* p = end;
    const auto pairsOf = [&p](uint32_t& rest, int pairs) {
        for (int i = 0; i < pairs; ++i) {
            const uint32_t pair = rest % 100 * 2;
            rest /= 100;
            p -= 2;
            p[0] = kPairs[pair];
            p[1] = kPairs[pair + 1];
        }
    };
    // m < 10^18: the low eight digits, then the rest, in 32-bit steps.
    auto rest = static_cast<uint32_t>(m % 100000000);
    if (m >= 100000000) {
        pairsOf(rest, 4);
        const uint64_t high = m / 100000000;
        if (high >= 100000000) {
            rest = static_cast<uint32_t>(high % 100000000);
            pairsOf(rest, 4);
            rest = static_cast<uint32_t>(high / 100000000);
        } else {
            rest = static_cast<uint32_t>(high);
        }
    }
    while (rest >= 100) pairsOf(rest, 1);
    if (rest >= 10) {
        p -= 2;
        const std::size_t pair = std::size_t{rest} * 2;
        p[0] = kPairs[pair];
        p[1] = kPairs[pair + 1];
    } else {
        *--p = static_cast<char>('0' + rest);
    }
    // The whole text in one piece: integer digits, point, decimals.
    const auto count = static_cast<int>(end - p);
    char text[32];
    char* t = text;
    if (count > k) {
        std::memcpy(t, p, static_cast<std::size_t>(count - k));
        t += count - k;
    } else {
        *t++ = '0';
    }
    if (k > 0) {
        *t++ = '.';
        for (int i = count; i < k; ++i) *t++ = '0';
        const int decimals = count < k ? count : k;
        std::memcpy(t, end - decimals, static_cast<std::size_t>(decimals));
        t += decimals;
    }
    out.append(text, t);
    return true;
}

// The clock's text, made once for all the lines of a frame. Called with
// the lock held.
const std::string& clockText(Sink& s) {
    if (!s.clockValid || s.clockOf != g_clock) {
        s.clockOf = g_clock;
        s.clockText.clear();
        appendNum(s.clockText, g_clock);
        s.clockValid = true;
    }
    return s.clockText;
}

// Appends the start of an event line: {"t":..,"ev":"...".
void beginLine(Sink& s, const char* ev) {
    s.pending += "{\"t\":";
    s.pending += clockText(s);
    s.pending += ",\"ev\":";
    appendStr(s.pending, ev);
}

// Ends a line in the buffer, writing the buffer when it has grown large.
void endLine(Sink& s) {
    s.pending += "}\n";
    if (s.pending.size() >= kWriteAt) writePending(s);
}

}  // namespace

void appendStr(std::string& out, std::string_view s) {
    static const char* hex = "0123456789abcdef";
    out += '"';
    const std::size_t n = s.size();
    for (std::size_t i = 0; i < n;) {
        std::size_t run = i;
        while (run < n && kPlain[static_cast<unsigned char>(s[run])]) ++run;
        out.append(s.data() + i, run - i);
        i = run;
        if (i >= n) break;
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
                default: {  // other control bytes and DEL
                    const char u[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF]};
                    out.append(u, sizeof u);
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
            out.append(s.data() + i, len);
            i += len;
        }
    }
    out += '"';
}

// Quotes `s` as a JSON string; invalid UTF-8 bytes become U+FFFD.
std::string str(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 2);
    appendStr(out, s);
    return out;
}

// Shortest text that reads back as the same double; null for NaN/infinity,
// which JSON cannot hold.
void appendNum(std::string& out, double v) {
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    if (v == 0.0) {
        out += '0';  // also turns -0 into 0
        return;
    }
    if (appendShortFixed(out, v)) return;
    out += shortestText(v);
}

std::string num(double v) {
    std::string out;
    appendNum(out, v);
    return out;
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
    Sink& s = sink();
    std::lock_guard<SpinLock> lock(s.mutex);
    s.failed = false;
    s.pending.clear();
    if (file.empty() || file == "-") {
        s.fd = STDOUT_FILENO;
        s.ownsFd = false;
        s.name = "standard output";
    } else {
        s.fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        s.ownsFd = s.fd >= 0;
        s.name = file;
    }
    g_on.store(s.fd >= 0, std::memory_order_relaxed);
    return s.fd >= 0;
}

void close() {
    Sink& s = sink();
    std::lock_guard<SpinLock> lock(s.mutex);
    g_on.store(false, std::memory_order_relaxed);
    if (s.fd < 0) return;
    writePending(s);
    if (s.ownsFd) ::close(s.fd);
    s.fd = -1;
    s.ownsFd = false;
}

bool enabled() {
    return g_on.load(std::memory_order_relaxed);
}

void flush() {
    Sink& s = sink();
    std::lock_guard<SpinLock> lock(s.mutex);
    writePending(s);
}

bool failed() {
    Sink& s = sink();
    std::lock_guard<SpinLock> lock(s.mutex);
    return s.failed;
}

void emit(const char* ev, const std::vector<Field>& fields) {
    if (!g_on.load(std::memory_order_relaxed)) return;
    Sink& s = sink();
    std::lock_guard<SpinLock> lock(s.mutex);
    if (s.fd < 0 || s.failed) return;
    beginLine(s, ev);
    for (const Field& f : fields) {
        s.pending += ',';
        appendStr(s.pending, f.key);
        s.pending += ':';
        s.pending += f.json;
    }
    endLine(s);
}

void emitStrings(const char* ev,
                 std::initializer_list<std::pair<const char*, std::string_view>> fields) {
    if (!g_on.load(std::memory_order_relaxed)) return;
    Sink& s = sink();
    std::lock_guard<SpinLock> lock(s.mutex);
    if (s.fd < 0 || s.failed) return;
    beginLine(s, ev);
    for (const auto& [key, text] : fields) {
        s.pending += ',';
        appendStr(s.pending, key);
        s.pending += ':';
        appendStr(s.pending, text);
    }
    endLine(s);
}

void emitLog(const char* format, va_list args) {
    if (!g_on.load(std::memory_order_relaxed)) return;
    Sink& s = sink();
    std::lock_guard<SpinLock> lock(s.mutex);
    if (s.fd < 0 || s.failed) return;
    int length = 0;
    formatTextInto(s.scratch, format, args, length);
    std::string_view text = s.scratch;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    beginLine(s, "log");
    s.pending += ",\"text\":";
    appendStr(s.pending, text);
    endLine(s);
}

void emitRaw(const std::string& line) {
    if (!g_on.load(std::memory_order_relaxed)) return;
    Sink& s = sink();
    std::lock_guard<SpinLock> lock(s.mutex);
    if (s.fd < 0 || s.failed) return;
    s.pending += line;
    s.pending += '\n';
    if (s.pending.size() >= kWriteAt) writePending(s);
}

void setClock(double seconds) {
    if (g_on.load(std::memory_order_relaxed)) {
        Sink& s = sink();
        std::lock_guard<SpinLock> lock(s.mutex);
        writePending(s);
    }
    g_clock = seconds;
}

double clock() {
    return g_clock;
}

}  // namespace engine::trace
