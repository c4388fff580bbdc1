// engine/backend/sdl/ttf_text.h - text metrics from the TTF fonts (SDL2_ttf).
//
// The measurer of the SDL backends' platforms (engine/platform/platform.h),
// which the headless backend is given too. Each font file is opened once per point
// size, by its resolved asset path (another asset folder means other
// fonts). A font that is missing or cannot be read is named once in the log
// ("Font "F" is missing or unreadable; estimating the text size") and its
// text is estimated; so is all text when SDL_ttf will not start (said once).
#pragma once

#include <SDL_ttf.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "engine/backend/sdl/asset_rw.h"
#include "engine/render/text_measurer.h"

namespace engine::sdl {

class TtfTextMeasurer final : public TextMeasurer {
public:
    // Closes the fonts it opened (while SDL_ttf still runs; its shutdown
    // closes them itself).
    ~TtfTextMeasurer() override;
    TtfTextMeasurer() = default;
    TtfTextMeasurer(const TtfTextMeasurer&) = delete;
    TtfTextMeasurer& operator=(const TtfTextMeasurer&) = delete;
    std::optional<Size> measure(const std::string& fontFile, int pointSize,
                                const std::string& text) override;
    // From each glyph's metrics, placed along the pen with the font's kerning.
    std::optional<InkSpan> inkSpan(const std::string& fontFile, int pointSize,
                                   const std::string& text) override;

private:
    TTF_Font* fontFor(const std::string& file, int pointSize);

    std::map<std::pair<std::string, int>, TTF_Font*> open_;
    FontBytes fontBytes_;        // the bytes open_'s fonts read
    std::set<std::string> bad_;  // fonts already named as unusable
    bool initFailed_ = false;    // SDL_ttf would not start (said once)
};

}  // namespace engine::sdl
