// The Android log on the desktop: "D/tag: text" on standard error and an
// "android_log" trace event.
#include "engine/system/android_log.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/trace/trace.h"

namespace {

// The one-letter priority logcat shows, indexed by android_LogPriority.
const char* priorityLetter(int prio) {
    static const char* letters[] = {"?", "D", "V", "D", "I", "W", "E", "F", "S"};
    if (prio < 0 || prio >= static_cast<int>(sizeof letters / sizeof letters[0])) return "?";
    return letters[prio];
}

}  // namespace

// Formats like printf and returns the number of bytes written, as on the phone.
extern "C" int __android_log_print(int prio, const char* tag, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string text;
    if (n > 0) {
        std::vector<char> buf(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(buf.data(), buf.size(), fmt, args);
        text.assign(buf.data(), static_cast<std::size_t>(n));
    }
    va_end(args);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    const std::string tagText = tag ? tag : "";
    const char* letter = priorityLetter(prio);
    std::fprintf(stderr, "%s/%s: %s\n", letter, tagText.c_str(), text.c_str());
    engine::trace::emit("android_log", {{"prio", engine::trace::str(letter)},
                                        {"tag", engine::trace::str(tagText)},
                                        {"text", engine::trace::str(text)}});
    return n < 0 ? 0 : n;
}
