// The engine's debug log: standard error plus a "log" trace event.
#include "engine/system/log.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "engine/system/text_format.h"
#include "engine/trace/trace.h"

namespace engine {

namespace {
bool g_toStderr = true;
}  // namespace

// Formats the line, drops trailing newlines and writes it to both sinks.
void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int length = 0;
    std::string text = formatText(format, args, length);
    va_end(args);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (g_toStderr) std::fprintf(stderr, "%s\n", text.c_str());
    trace::emit("log", {{"text", trace::str(text)}});
}

void setLogToStderr(bool on) {
    g_toStderr = on;
}

}  // namespace engine
