// Images decoded ahead of their upload: what comes out is the picture the
// file holds, in a format the upload takes as it is.
#include "engine/backend/sdl/image_prefetch.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <string>

#include "engine_fixture.h"

namespace {

using enginetest::EngineTest;

struct PrefetchCase {
    const char* name;
    Uint32 fileFormat;  // the surface written as PNG
    Uint32 decoded;     // what takeImage hands out
};

const PrefetchCase kCases[] = {
    // Three bytes a pixel are widened to four on the decoding thread.
    {"rgb", SDL_PIXELFORMAT_RGB24, SDL_PIXELFORMAT_RGB888},
    // With alpha, the decoder's own format is already one a texture takes.
    {"rgba", SDL_PIXELFORMAT_RGBA32, SDL_PIXELFORMAT_RGBA32},
};

class ImagePrefetch : public EngineTest, public ::testing::WithParamInterface<PrefetchCase> {
protected:
    void TearDown() override {
        engine::sdl::keepImageBytes(false);
        engine::sdl::dropKeptImages();
        EngineTest::TearDown();
    }
};

// Each pixel a colour of its own, alpha opaque so that both formats hold it.
SDL_Color colourAt(int x, int y) {
    return {static_cast<Uint8>(x * 40), static_cast<Uint8>(y * 50), static_cast<Uint8>(x * y), 255};
}

TEST_P(ImagePrefetch, DecodedAheadIsThePictureInAnUploadFormat) {
    constexpr int kW = 5, kH = 3;
    const std::filesystem::path dir = enginetest::freshTempDir("prefetch");
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(
        0, kW, kH, SDL_BITSPERPIXEL(GetParam().fileFormat), GetParam().fileFormat);
    ASSERT_NE(picture, nullptr);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const SDL_Color c = colourAt(x, y);
            const SDL_Rect one{x, y, 1, 1};
            SDL_FillRect(picture, &one, SDL_MapRGBA(picture->format, c.r, c.g, c.b, c.a));
        }
    }
    ASSERT_EQ(IMG_SavePNG(picture, (dir / "p.png").c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(picture);

    engine::setAssetFolder(dir.string());
    engine::sdl::keepImageBytes(true);
    engine::assetImageSize("p.png");  // a sprite's size lookup: the bytes are kept
    ASSERT_EQ(engine::sdl::decodeKeptImages(2), 1u);
    SDL_Surface* decoded = engine::sdl::takeImage("p.png");
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->format->format, GetParam().decoded)
        << SDL_GetPixelFormatName(decoded->format->format);
    ASSERT_EQ(decoded->w, kW);
    ASSERT_EQ(decoded->h, kH);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const auto* row = static_cast<const Uint8*>(decoded->pixels) +
                              static_cast<ptrdiff_t>(y) * decoded->pitch;
            Uint32 value = 0;
            SDL_memcpy(&value, row + static_cast<ptrdiff_t>(x) * decoded->format->BytesPerPixel,
                       decoded->format->BytesPerPixel);
            SDL_Color got{};
            SDL_GetRGBA(value, decoded->format, &got.r, &got.g, &got.b, &got.a);
            const SDL_Color want = colourAt(x, y);
            EXPECT_EQ(got.r, want.r) << x << "," << y;
            EXPECT_EQ(got.g, want.g) << x << "," << y;
            EXPECT_EQ(got.b, want.b) << x << "," << y;
            EXPECT_EQ(got.a, want.a) << x << "," << y;
        }
    }
    SDL_FreeSurface(decoded);
    // Handed out once: nothing of it is kept any more.
    EXPECT_EQ(engine::sdl::takeImage("p.png"), nullptr);
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Formats, ImagePrefetch, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
