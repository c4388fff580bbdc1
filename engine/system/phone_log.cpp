// The phone's log where there is no phone: "D/tag: text" on standard error
// and an "android_log" trace event. On the phone the system's log is used.
#include "engine/system/phone_log.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "engine/system/text_format.h"
#include "engine/trace/trace.h"

#if defined(__ANDROID__)
void engine::setAndroidDebugLogToStderr(bool) {}
#else
namespace {

// The one-letter priority logcat shows, indexed by android_LogPriority.
const char* priorityLetter(int prio) {
    static const char* letters[] = {"?", "D", "V", "D", "I", "W", "E", "F", "S"};
    if (prio < 0 || prio >= static_cast<int>(sizeof letters / sizeof letters[0])) return "?";
    return letters[prio];
}

bool g_debugToStderr = true;

}  // namespace

void engine::setAndroidDebugLogToStderr(bool on) {
    g_debugToStderr = on;
}

// Formats like printf and returns the number of bytes written, as on the phone.
extern "C" int __android_log_print(int prio, const char* tag, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    int n = 0;
    std::string text = engine::formatText(fmt, args, n);
    va_end(args);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    const std::string tagText = tag ? tag : "";
    const char* letter = priorityLetter(prio);
    if (g_debugToStderr || prio >= ANDROID_LOG_WARN)
        std::fprintf(stderr, "%s/%s: %s\n", letter, tagText.c_str(), text.c_str());
    engine::trace::emitStrings("android_log", {{"prio", letter}, {"tag", tagText}, {"text", text}});
    return n < 0 ? 0 : n;
}
#endif
