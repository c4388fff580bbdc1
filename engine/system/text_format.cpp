// Formats in two passes: one to measure the text, one to write it.
#include "engine/system/text_format.h"

#include <cstdio>
#include <vector>

namespace engine {

// Measures on a copy of `args`, then writes into a buffer of that size.
std::string formatText(const char* format, va_list args, int& length) {
    va_list copy;
    va_copy(copy, args);
    length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (length > 0) {
        std::vector<char> buf(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(buf.data(), buf.size(), format, args);
        text.assign(buf.data(), static_cast<std::size_t>(length));
    }
    return text;
}

}  // namespace engine
