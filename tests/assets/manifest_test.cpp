// The asset manifest: every file the game can load exists in assets/ and
// decodes. The manifest is a table of names and numbered patterns; a second
// check scans the game's sources for asset-name literals, so a name added to
// the code without an asset (or without a row here) fails the build's tests.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/nodes/particles.h"
#include "engine/system/file_utils.h"

namespace {

namespace fs = std::filesystem;

struct Pattern {
    const char* format;  // may hold one %d
    int first;
    int last;
};

// Every asset name the game uses; numbered files with their ranges.
const Pattern kManifest[] = {
    // Letter keyboard, word spelling and picture quiz.
    {"AtoZ_up_Bnt_btu_%d.png", 1, 26},
    {"AtoZ_Down_btu_%d.png", 1, 26},
    {"AtoZ_Used_Main_img%d.png", 1, 26},
    {"level3_img_1_small_%d.png", 1, 26},
    {"Latter_%d.mp3", 1, 26},
    {"Latter_name_%d.mp3", 1, 26},
    {"Spell_hint_glow.png", 0, 0},  // behind the key spelling help points to
    {"Used_button_%d.png", 1, 4},
    {"Used_button_%d_1.png", 1, 4},
    // Number keyboard, number quiz and counting quiz.
    {"main_number_B_%d.png", 1, 20},
    {"ing_number_down_%d.png", 1, 20},
    {"img_number_%d.png", 2, 21},
    {"Number_name_%d.mp3", 1, 20},
    {"big_main_number_%d.png", 1, 10},
    {"big_main_number__down_%d.png", 1, 10},
    // Colour quiz.
    {"color_Btn_%d.png", 1, 10},
    {"color_Btn_Down_%d.png", 1, 10},
    {"Colour_Mark_%d.png", 1, 10},  // laid over button k's paint when colour marks are on
    {"img_color_Used_%d.png", 1, 10},
    {"Color_L_%d.mp3", 1, 10},
    {"Color_name_%d.mp3", 1, 10},
    // Menus.
    {"Choose_Level%d.png", 1, 7},
    {"Cloud-%d.png", 1, 3},
    {"Tree-%d.png", 1, 3},
    {"Bird-%d.png", 1, 5},
    {"Loading-%d.png", 1, 4},
    {"boy%d.png", 1, 10},
    {"girl%d.png", 1, 10},
    {"Loading_Background.png", 0, 0},
    {"Loding_Salon_Title.png", 0, 0},
    {"main_Screen.jpg", 0, 0},
    {"title.png", 0, 0},
    {"paly_btne.png", 0, 0},
    {"Level_Scren_bg.jpg", 0, 0},
    {"Right_arrow.png", 0, 0},
    {"Left_arrow.png", 0, 0},
    {"PlayareaHomeBtn.png", 0, 0},
    {"Setting_Setting.png", 0, 0},
    {"Setting_Menu.png", 0, 0},
    {"Setting_Rate-Us.png", 0, 0},
    {"Setting_Sound-On.png", 0, 0},
    {"Setting_Sound-Off.png", 0, 0},
    {"Setting_More.png", 0, 0},
    {"Setting_Share.png", 0, 0},
    {"black_bg.png", 0, 0},
    {"rate_popup.png", 0, 0},
    {"rate_title.png", 0, 0},
    {"rate_us.png", 0, 0},
    {"cancel.png", 0, 0},
    // Play area.
    {"play_area_Bg.jpg", 0, 0},
    {"compurer.png", 0, 0},
    // Sounds, font and particles.
    {"Baby_care.mp3", 0, 0},
    {"Tap.mp3", 0, 0},
    {"TapButton.mp3", 0, 0},
    {"particle 1.mp3", 0, 0},
    {"Correct.mp3", 0, 0},
    {"TryAgain.mp3", 0, 0},
    {"Select The Right Image.mp3", 0, 0},
    {"How many.mp3", 0, 0},
    {"Do you See.mp3", 0, 0},
    {"what color of the.mp3", 0, 0},
    {"Ask_A_Grown_Up.mp3", 0, 0},
    {"Bobbleboddy.ttf", 0, 0},
    {"like.plist", 0, 0},
};

bool hasNumber(const char* format) {
    return std::string(format).find("%d") != std::string::npos;
}

std::string expand(const char* format, int n) {
    std::string s(format);
    const auto at = s.find("%d");
    if (at == std::string::npos) return s;
    return s.substr(0, at) + std::to_string(n) + s.substr(at + 2);
}

std::vector<std::string> allNames() {
    std::vector<std::string> names;
    for (const Pattern& p : kManifest) {
        if (!hasNumber(p.format)) {
            names.emplace_back(p.format);
            continue;
        }
        for (int n = p.first; n <= p.last; ++n) names.push_back(expand(p.format, n));
    }
    return names;
}

std::string extension(const std::string& name) {
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

const std::string kAssets = TOVIMO_ASSETS_DIR;

class AssetManifest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
        Mix_Init(MIX_INIT_MP3);
        ASSERT_EQ(Mix_OpenAudio(22050, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();
        ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    }
    static void TearDownTestSuite() {
        TTF_Quit();
        Mix_CloseAudio();
        Mix_Quit();
        IMG_Quit();
        SDL_Quit();
    }
};

TEST_F(AssetManifest, EveryNameExistsAndDecodes) {
    for (const std::string& name : allNames()) {
        SCOPED_TRACE(name);
        const std::string path = (kAssets + "/").append(name);
        ASSERT_TRUE(fs::is_regular_file(path)) << "missing asset";
        const std::string ext = extension(name);
        if (ext == ".png" || ext == ".jpg") {
            SDL_Surface* s = IMG_Load(path.c_str());
            ASSERT_NE(s, nullptr) << IMG_GetError();
            // The header reader that sizes sprites must agree with the decoder.
            const auto bytes = engine::readFile(path);
            ASSERT_TRUE(bytes.has_value());
            const auto size = engine::imageSizeFromBytes(*bytes);
            ASSERT_TRUE(size.has_value());
            EXPECT_EQ(size->width, s->w);
            EXPECT_EQ(size->height, s->h);
            SDL_FreeSurface(s);
        } else if (ext == ".mp3") {
            Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
            ASSERT_NE(chunk, nullptr) << Mix_GetError();
            EXPECT_GT(chunk->alen, 0u);
            Mix_FreeChunk(chunk);
        } else if (ext == ".ttf") {
            TTF_Font* font = TTF_OpenFont(path.c_str(), 110);
            ASSERT_NE(font, nullptr) << TTF_GetError();
            int w = 0, h = 0;
            EXPECT_EQ(TTF_SizeUTF8(font, "Xylophone", &w, &h), 0);
            EXPECT_GT(w, 0);
            TTF_CloseFont(font);
        } else if (ext == ".plist") {
            const auto text = engine::readFile(path);
            ASSERT_TRUE(text.has_value());
            bool ok = false;
            const engine::ParticleConfig config = engine::parseParticleFile(*text, &ok);
            EXPECT_TRUE(ok);
            EXPECT_GT(config.maxParticles, 0);
            ASSERT_FALSE(config.texture.empty());
            EXPECT_TRUE(fs::is_regular_file(kAssets + "/" + config.texture)) << config.texture;
        } else {
            ADD_FAILURE() << "unknown asset kind";
        }
    }
}

// The background music must loop without a gap: its decoded length is a whole
// number of 20 ms blocks close to the generator's 20 s.
TEST_F(AssetManifest, MusicLoopHasNoPadding) {
    Mix_Chunk* chunk = Mix_LoadWAV((kAssets + "/Baby_care.mp3").c_str());
    ASSERT_NE(chunk, nullptr);
    int freq = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&freq, &format, &channels);
    const double seconds = double(chunk->alen) / (freq * channels * 2);
    EXPECT_NEAR(seconds, 20.0, 0.03);
    Mix_FreeChunk(chunk);
}

// The colour marks tell the paint buttons apart without their colour, so no
// two may have the same shape: the white of each mark (its symbol) overlaps
// any other's by well under nine tenths (the closest pair, flower and box,
// share 0.81 of their pixels).
TEST_F(AssetManifest, ColourMarksHaveDistinctShapes) {
    std::vector<std::vector<bool>> symbols;
    for (int k = 1; k <= 10; ++k) {
        const std::string name = expand("Colour_Mark_%d.png", k);
        SCOPED_TRACE(name);
        SDL_Surface* loaded = IMG_Load((kAssets + "/").append(name).c_str());
        ASSERT_NE(loaded, nullptr) << IMG_GetError();
        SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        ASSERT_NE(s, nullptr) << SDL_GetError();
        ASSERT_EQ(s->w, 46);
        ASSERT_EQ(s->h, 46);
        std::vector<bool> white(static_cast<size_t>(s->w) * s->h);
        size_t count = 0;
        for (int y = 0; y < s->h; ++y) {
            const auto* row =
                static_cast<const Uint8*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch;
            for (int x = 0; x < s->w; ++x) {
                const Uint8* p = row + static_cast<ptrdiff_t>(x) * 4;
                const bool on = p[3] > 200 && p[0] > 200 && p[1] > 200 && p[2] > 200;
                white[static_cast<size_t>(y) * s->w + x] = on;
                count += on;
            }
        }
        SDL_FreeSurface(s);
        EXPECT_GT(count, white.size() / 8) << "the symbol is too small to see";
        symbols.push_back(std::move(white));
    }
    for (size_t a = 0; a < symbols.size(); ++a) {
        for (size_t b = a + 1; b < symbols.size(); ++b) {
            size_t both = 0, either = 0;
            for (size_t i = 0; i < symbols[a].size(); ++i) {
                both += symbols[a][i] && symbols[b][i];
                either += symbols[a][i] || symbols[b][i];
            }
            EXPECT_LT(double(both) / double(either), 0.9)
                << "Colour_Mark_" << a + 1 << " and _" << b + 1 << " look alike";
        }
    }
}

// Every asset-name literal in the game's code is covered by the manifest, so
// the table above cannot drift from what the game loads.
TEST(AssetManifestCoverage, EveryLiteralInTheGameIsListed) {
    std::set<std::string> formats, names;
    for (const Pattern& p : kManifest) formats.insert(p.format);
    for (const std::string& n : allNames()) names.insert(n);

    const std::regex literal(R"re("([^"\\]+\.(png|jpg|mp3|ttf|plist))")re");
    int literalsSeen = 0;
    for (const char* dir : {"app", "screens", "activities", "bridge"}) {
        for (const auto& entry :
             fs::recursive_directory_iterator(std::string(TOVIMO_SOURCE_DIR) + "/" + dir)) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path());
            std::string line;
            int lineNo = 0;
            while (std::getline(in, line)) {
                ++lineNo;
                const auto first = line.find_first_not_of(" \t");
                if (first != std::string::npos &&
                    (line.compare(first, 2, "//") == 0 || line.compare(first, 1, "*") == 0))
                    continue;  // comments may show example names
                for (std::sregex_iterator it(line.begin(), line.end(), literal), end; it != end;
                     ++it) {
                    const std::string name = (*it)[1];
                    ++literalsSeen;
                    const bool listed = name.find("%d") != std::string::npos
                                            ? formats.count(name) > 0
                                            : names.count(name) > 0;
                    EXPECT_TRUE(listed) << entry.path().filename().string() << ":" << lineNo
                                        << " loads \"" << name << "\", which the manifest lacks";
                }
            }
        }
    }
    EXPECT_GT(literalsSeen, 50);
}

}  // namespace
