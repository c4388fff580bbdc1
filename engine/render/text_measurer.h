// engine/render/text_measurer.h - how the scene graph learns the size of text.
//
// Text is rasterised by the backend that draws it, so its metrics come from
// there too: the installed platform's TextMeasurer (engine/platform/platform.h;
// the SDL backend's reads the TTF fonts: engine/backend/sdl/ttf_text.h)
// sizes the text of labels and of the backend's own drawing alike. With
// none installed, or when the measurer cannot use a font, the size is
// estimated: 0.6 em per character (UTF-8 code point), 1.2 em high.
#pragma once

#include <optional>
#include <string>

#include "engine/core/math.h"

namespace engine {

// Where the ink of a line of text lies across it, in design points from the
// left edge of its measured box (the pen's start): a glyph may draw less
// than its advance, or a little beyond it.
struct InkSpan {
    float left = 0.0f;
    float right = 0.0f;
};

class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // Size in design points of one line of `text` (which may be empty) in
    // `fontFile` at `pointSize`; nullopt when the font cannot be used (the
    // measurer names such a font once).
    virtual std::optional<Size> measure(const std::string& fontFile, int pointSize,
                                        const std::string& text) = 0;
    // The ink of `text` across its line; nullopt when the measurer cannot
    // tell (the whole measured box then counts as ink).
    virtual std::optional<InkSpan> inkSpan(const std::string& /*fontFile*/, int /*pointSize*/,
                                           const std::string& /*text*/) {
        return std::nullopt;
    }
};

// Installs the measurer for every text measured from now on; null goes back
// to the estimate. Not owned: it must outlive its installation.
// installPlatform() calls it with the platform's measurer.
void setTextMeasurer(TextMeasurer* measurer);

// The size of `text` at `fontSize` points (rounded to whole points, at least
// 1, for the measurer): the measurer's answer, else the estimate.
Size measureText(const std::string& fontFile, float fontSize, const std::string& text);

// The ink of `text` at `fontSize` points: the measurer's answer, else the
// whole width of measureText's box.
InkSpan measureInk(const std::string& fontFile, float fontSize, const std::string& text);

// The estimate alone.
Size estimateText(float fontSize, const std::string& text);

}  // namespace engine
