// Standard error through a filter that turns decoder complaints into trace
// events naming the file (fopencookie).
#include "engine/system/decoder_messages.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string_view>

#include "engine/trace/trace.h"

namespace engine {

namespace {

thread_local std::string t_decoding;

struct Filter {
    std::mutex mutex;
    std::string streaming;        // setStreamingFile
    std::string partial;          // a decoder line still waiting for its newline
    std::set<std::string> named;  // files already named on standard error
    int fd = 2;                   // the real standard error
};

Filter& filter() {
    static auto* f = new Filter;  // never destroyed: stderr is written at exit
    return *f;
}

bool isDecoderLine(std::string_view line) {
    for (std::string_view prefix :
         {"libpng error:", "libpng warning:", "[src/libmpg123/", "Note: Illegal Audio-MPEG-Header",
          "Note: Trying to resync", "Note: Skipped "}) {
        if (line.substr(0, prefix.size()) == prefix) return true;
    }
    return false;
}

void writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
}

// One decoder line: to the trace, and the file named once on standard error.
void decoderLine(Filter& f, std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    const std::string file = !t_decoding.empty() ? t_decoding : f.streaming;
    const std::string where = file.empty() ? std::string("a file") : file;
    trace::emitStrings("log", {{"text", line}});
    if (f.named.insert(where).second) {
        writeAll(f.fd, "tovimo: " + where + " is damaged: its decoder says \"" +
                           std::string(line.substr(0, 120)) + "\" (the trace has every message)\n");
    }
}

[[maybe_unused]] ssize_t filterWrite(void*, const char* data, size_t size) {
    Filter& f = filter();
    std::lock_guard<std::mutex> lock(f.mutex);
    std::string_view text(data, size);
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        const std::string_view piece =
            newline == std::string_view::npos ? text : text.substr(0, newline + 1);
        text.remove_prefix(piece.size());
        if (!f.partial.empty()) {
            f.partial.append(piece);
            if (f.partial.back() == '\n') {
                decoderLine(f, f.partial);
                f.partial.clear();
            }
        } else if (isDecoderLine(piece)) {
            if (piece.back() == '\n') {
                decoderLine(f, piece);
            } else {
                f.partial.assign(piece);  // "libpng error: %s", then the newline
            }
        } else {
            writeAll(f.fd, piece);
        }
    }
    return static_cast<ssize_t>(size);
}

}  // namespace

void routeDecoderMessagesToTrace() {
#if defined(__GLIBC__)  // stderr is a variable that may be set (the browser's C library: no)
    static bool done = false;
    if (done) return;
    done = true;
    std::fflush(stderr);
    cookie_io_functions_t io{};
    io.write = &filterWrite;
    FILE* stream = fopencookie(nullptr, "w", io);
    if (!stream) return;
    std::setvbuf(stream, nullptr, _IONBF, 0);
    stderr = stream;
#endif
}

DecodingFile::DecodingFile(const std::string& file) : previous_(t_decoding) {
    t_decoding = file;
}

DecodingFile::~DecodingFile() {
    t_decoding = previous_;
}

void setStreamingFile(const std::string& file) {
    Filter& f = filter();
    std::lock_guard<std::mutex> lock(f.mutex);
    f.streaming = file;
}

}  // namespace engine
