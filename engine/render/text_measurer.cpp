// The installed text measurer, and the estimate behind it.
#include "engine/render/text_measurer.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Sizes a line of text by asking the installed measurer first and falling back to arithmetic on
// the character count. The pointer here is the one piece of shared state; measuring calls read it
// afresh, so a newly installed measurer takes effect at the next call.
TextMeasurer* gMeasurer = nullptr;

// Number of characters (UTF-8 code points) in `s`.
std::size_t codePoints(const std::string& s) {
    std::size_t n = 0;
    // Bytes of the form 10xxxxxx continue a character, so a two-byte "é" counts once.
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

}  // namespace

void setTextMeasurer(TextMeasurer* measurer) {
    gMeasurer = measurer;
}

Size estimateText(float fontSize, const std::string& text) {
    // "ab" at size 10 gives 12 by 12.
    return {0.6f * fontSize * static_cast<float>(codePoints(text)), 1.2f * fontSize};
}

Size measureText(const std::string& fontFile, float fontSize, const std::string& text) {
    if (TextMeasurer* measurer = gMeasurer) {
        const int points = std::max(1, static_cast<int>(std::lround(fontSize)));
        if (std::optional<Size> size = measurer->measure(fontFile, points, text)) return *size;
    }
    return estimateText(fontSize, text);
}

InkSpan measureInk(const std::string& fontFile, float fontSize, const std::string& text) {
    if (TextMeasurer* measurer = gMeasurer) {
        const int points = std::max(1, static_cast<int>(std::lround(fontSize)));
        if (std::optional<InkSpan> ink = measurer->inkSpan(fontFile, points, text)) return *ink;
    }
    // Goes through measureText, so a measurer that cannot tell the ink may still supply the width.
    return {0.0f, measureText(fontFile, fontSize, text).width};
}

}  // namespace engine
