// The engine's debug log: standard error plus a "log" trace event.
#include "engine/system/log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "engine/system/text_format.h"
#include "engine/trace/trace.h"

namespace engine {

namespace {
// Read on every call, possibly from a thread that opens the window while the
// game starts on another: relaxed atomics keep that well defined for free.
std::atomic<bool> g_toStderr{true};
}  // namespace

// Asks the sinks first; formats once, drops trailing newlines and writes the
// same text to each sink that wants it.
void log(const char* format, ...) {
    const bool toStderr = g_toStderr.load(std::memory_order_relaxed);
    const bool toTrace = trace::enabled();
    if (!toStderr && !toTrace) return;
    va_list args;
    va_start(args, format);
    if (!toStderr) {
        // The usual headless case: formatted straight into the trace's line.
        trace::emitLog(format, args);
        va_end(args);
        return;
    }
    int length = 0;
    std::string text = formatText(format, args, length);
    va_end(args);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stderr);
    text.pop_back();
    if (toTrace) trace::emitStrings("log", {{"text", text}});
}

void setLogToStderr(bool on) {
    g_toStderr.store(on, std::memory_order_relaxed);
}

bool logToStderr() {
    return g_toStderr.load(std::memory_order_relaxed);
}

}  // namespace engine
