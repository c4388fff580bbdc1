// Formats in one pass for the usual short line, in two for a long one.
#include "engine/system/text_format.h"

#include <atomic>
#include <cstdio>

#include "engine/system/log.h"

namespace engine {

namespace {
std::atomic<std::uint64_t> g_formatted{0};
}  // namespace

// Writes into a stack buffer on a copy of `args`; only a text that does not
// fit is written again, straight into the string, with the caller's `args`.
std::string formatText(const char* format, va_list args, int& length) {
    g_formatted.fetch_add(1, std::memory_order_relaxed);
    char small[256];
    va_list copy;
    va_copy(copy, args);
    length = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (length <= 0) return {};
    const auto size = static_cast<std::size_t>(length);
    if (size < sizeof small) return std::string(small, size);
    std::string text(size, '\0');
    std::vsnprintf(text.data(), size + 1, format, args);
    return text;
}

std::uint64_t logFormatCount() {
    return g_formatted.load(std::memory_order_relaxed);
}

}  // namespace engine
