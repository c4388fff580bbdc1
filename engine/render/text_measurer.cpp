// The installed text measurer, and the estimate behind it.
#include "engine/render/text_measurer.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

namespace {

// Never destroyed: a label measured during shutdown still finds it.
std::unique_ptr<TextMeasurer>& installed() {
    static auto* measurer = new std::unique_ptr<TextMeasurer>();
    return *measurer;
}

// Number of characters (UTF-8 code points) in `s`.
std::size_t codePoints(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

}  // namespace

void setTextMeasurer(std::unique_ptr<TextMeasurer> measurer) {
    installed() = std::move(measurer);
}

Size estimateText(float fontSize, const std::string& text) {
    return {0.6f * fontSize * static_cast<float>(codePoints(text)), 1.2f * fontSize};
}

Size measureText(const std::string& fontFile, float fontSize, const std::string& text) {
    if (TextMeasurer* measurer = installed().get()) {
        const int points = std::max(1, static_cast<int>(std::lround(fontSize)));
        if (std::optional<Size> size = measurer->measure(fontFile, points, text)) return *size;
    }
    return estimateText(fontSize, text);
}

InkSpan measureInk(const std::string& fontFile, float fontSize, const std::string& text) {
    if (TextMeasurer* measurer = installed().get()) {
        const int points = std::max(1, static_cast<int>(std::lround(fontSize)));
        if (std::optional<InkSpan> ink = measurer->inkSpan(fontFile, points, text)) return *ink;
    }
    return {0.0f, measureText(fontFile, fontSize, text).width};
}

}  // namespace engine
