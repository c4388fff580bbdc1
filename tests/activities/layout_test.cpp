// tests/activities/layout_test.cpp - what a child's finger and eye meet:
// in every keyboard no two key boxes overlap or touch, every key lies on the
// monitor's key tray and is as large as that allows; on a family host every
// two keys or paints keep 4 points apart; every word label of the two
// free-play keyboards stays on the monitor's screen, clear of its picture;
// every paint rests on the same white key, and the letter slots' lines stand
// out from the screen.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/activities/activity_session.h"

namespace activities_b {
namespace {

using tovimo::test::findNodes;

struct Box {
    double x0, y0, x1, y1;
};

// The monitor picture's key tray and screen, in design units.
constexpr Box kDeck{125, 109, 909, 373};
constexpr Box kScreen{176, 447, 858, 741};

Box boxOf(const json& node) {
    const json& b = node["box"];
    const double x = b[0].get<double>(), y = b[1].get<double>();
    return {x, y, x + b[2].get<double>(), y + b[3].get<double>()};
}

// Boxes that overlap or share an edge.
bool touch(const Box& a, const Box& b) {
    return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

bool inside(const Box& a, const Box& outer) {
    return a.x0 >= outer.x0 && a.x1 <= outer.x1 && a.y0 >= outer.y0 && a.y1 <= outer.y1;
}

// The key boxes if every key picture were `dw` and `dh` pixels larger.
std::vector<Box> grown(const std::vector<json>& keys, double dw, double dh) {
    std::vector<Box> out;
    for (const json& k : keys) {
        const Box b = boxOf(k);
        const double s = scaleX(k);
        const double cx = (b.x0 + b.x1) / 2, cy = (b.y0 + b.y1) / 2;
        const double hw = (b.x1 - b.x0) / 2 + s * dw / 2, hh = (b.y1 - b.y0) / 2 + s * dh / 2;
        out.push_back({cx - hw, cy - hh, cx + hw, cy + hh});
    }
    return out;
}

// Every key on the deck and no two touching.
bool keyboardFits(const std::vector<Box>& boxes, std::string* why = nullptr) {
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (!inside(boxes[i], kDeck)) {
            if (why) *why = "key " + std::to_string(i + 1) + " hangs over the deck";
            return false;
        }
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            if (touch(boxes[i], boxes[j])) {
                if (why)
                    *why = "keys " + std::to_string(i + 1) + " and " + std::to_string(j + 1) +
                           " touch";
                return false;
            }
        }
    }
    return true;
}

TEST(Layout, KeysNeverTouchStayOnTheDeckAndAreAsLargeAsThatAllows) {
    struct Case {
        int level;
        const char* pattern;  // the normal image of key n
        int keys;
    };
    const Case cases[] = {
        // Word spelling (level 2) builds the same letter keyboard.
        {1, "AtoZ_up_Bnt_btu_%d.png", 26}, {4, "main_number_B_%d.png", 20},
        {5, "big_main_number_%d.png", 10}, {6, "big_main_number_%d.png", 10},
        {7, "color_Btn_%d.png", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        Session session;
        openActivity(session, c.level);
        const json dump = session.look();
        std::vector<json> keys;
        for (int n = 1; n <= c.keys; ++n) {
            char name[64];
            std::snprintf(name, sizeof name, c.pattern, n);
            const std::vector<json> found = findNodes(dump, "image", name);
            ASSERT_EQ(found.size(), 1u) << name;
            keys.push_back(found[0]);
        }
        std::string why;
        EXPECT_TRUE(keyboardFits(grown(keys, 0, 0), &why)) << why;
        EXPECT_FALSE(keyboardFits(grown(keys, 1, 0))) << "the keys could be a pixel wider";
        EXPECT_FALSE(keyboardFits(grown(keys, 0, 1))) << "the keys could be a pixel taller";
    }
}

// Taps every key of a free-play keyboard and checks the word it writes.
void checkWordLabels(int level, const char* pattern, const char* picturePattern, int keys,
                     int pictureOffset) {
    Session session;
    openActivity(session, level);
    const json start = session.look();
    std::vector<Point> where;
    for (int n = 1; n <= keys; ++n) {
        char name[64];
        std::snprintf(name, sizeof name, pattern, n);
        where.push_back(middle(tovimo::test::findNode(start, "image", name)));
    }
    for (int n = 1; n <= keys; ++n) {
        session.tap(where[static_cast<std::size_t>(n - 1)]).wait(0.6);
        session.dump();
    }
    const RunResult run = session.run();
    for (int n = 1; n <= keys; ++n) {
        const json dump = run.dump(static_cast<std::size_t>(n - 1));
        const json label = labelOfSize(dump, 110.0);
        SCOPED_TRACE(label.value("text", std::string()));
        char name[64];
        std::snprintf(name, sizeof name, picturePattern, n + pictureOffset);
        const json picture = tovimo::test::findNode(dump, "image", name);
        // The picture pulses between 0.9 and 1.0: take it at its full size.
        const Box p = boxOf(picture);
        const double s = scaleX(picture);
        const double cx = (p.x0 + p.x1) / 2, cy = (p.y0 + p.y1) / 2;
        const double hw = (p.x1 - p.x0) / (2 * s), hh = (p.y1 - p.y0) / (2 * s);
        const Box full{cx - hw, cy - hh, cx + hw, cy + hh};
        const Box word = boxOf(label);
        EXPECT_TRUE(inside(word, kScreen)) << word.x0 << ".." << word.x1;
        EXPECT_FALSE(touch(word, full)) << "the word touches its picture";
        EXPECT_LE(scaleX(label),
                  (level == 1 && (n == 5 || n == 9 || n == 24)) || (level == 4 && n >= 12)
                      ? 0.8 + 1e-6
                      : 1.0 + 1e-6);
    }
}

// The room between two boxes: how far apart they are along the axis that
// separates them (negative when they overlap).
double roomBetween(const Box& a, const Box& b) {
    return std::max({b.x0 - a.x1, a.x0 - b.x1, b.y0 - a.y1, a.y0 - b.y1});
}

// On the desktop's (a family) host, no two keys or paints of any keyboard
// come closer than 4 points, and all stay on the deck. (The scripted host
// keeps the first placement, where some stand 0.2 to 1 point apart.)
TEST(Layout, OnAFamilyHostKeysAndPaintsKeepFourPointsApart) {
    struct Case {
        int level;
        const char* pattern;  // the normal image of key n
        int keys;
    };
    const Case cases[] = {
        {1, "AtoZ_up_Bnt_btu_%d.png", 26}, {2, "AtoZ_up_Bnt_btu_%d.png", 26},
        {3, "Used_button_%d.png", 4},      {4, "main_number_B_%d.png", 20},
        {5, "big_main_number_%d.png", 10}, {6, "big_main_number_%d.png", 10},
        {7, "color_Btn_%d.png", 10},
    };
    RunOptions options;
    options.host = "desktop";
    options.dataDir = dataWith({{"chack_lock_level", 2}});
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        Session session(options);
        openActivity(session, c.level);
        const json dump = session.look();
        std::vector<Box> boxes;
        for (int n = 1; n <= c.keys; ++n) {
            char name[64];
            std::snprintf(name, sizeof name, c.pattern, n);
            const std::vector<json> found = findNodes(dump, "image", name);
            ASSERT_EQ(found.size(), 1u) << name;
            boxes.push_back(boxOf(found[0]));
            if (c.level != 3) {
                EXPECT_TRUE(inside(boxes.back(), kDeck)) << name;
            }
        }
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            for (std::size_t j = i + 1; j < boxes.size(); ++j) {
                EXPECT_GE(roomBetween(boxes[i], boxes[j]), 4.0 - 1e-3)
                    << "keys " << i + 1 << " and " << j + 1;
            }
        }
    }
}

// A picture of the bundled assets as 32-bit RGBA pixels (null on failure).
struct Picture {
    explicit Picture(const std::string& name) {
        SDL_Surface* loaded = IMG_Load((std::string(TOVIMO_ASSETS_DIR) + "/" + name).c_str());
        if (loaded) {
            surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(loaded);
        }
    }
    ~Picture() { SDL_FreeSurface(surface); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    // Channel `c` (0 red .. 2 blue) of the mean over the pixels [x0, x1) x [y0, y1).
    double mean(int x0, int y0, int x1, int y1, int c) const {
        double sum = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                sum += static_cast<const Uint8*>(surface->pixels)[y * surface->pitch + 4 * x + c];
        return sum / ((x1 - x0) * (y1 - y0));
    }
    SDL_Surface* surface = nullptr;
};

// The key under every paint has one face: a patch of the face left of the
// paint (below the gloss) is the same on all ten buttons.
TEST(Layout, EveryPaintRestsOnTheSameWhiteKey) {
    const Picture first("color_Btn_1.png");
    ASSERT_NE(first.surface, nullptr);
    for (int b = 2; b <= 10; ++b) {
        SCOPED_TRACE(b);
        const Picture button("color_Btn_" + std::to_string(b) + ".png");
        ASSERT_NE(button.surface, nullptr);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(button.mean(4, 36, 8, 44, c), first.mean(4, 36, 8, 44, c), 4.0)
                << "channel " << c;
    }
}

// WCAG relative luminance of an sRGB colour (0..255 channels).
double luminance(double r, double g, double b) {
    const auto linear = [](double v) {
        v /= 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

// Each letter slot's line, as drawn, stands out from the monitor's screen
// right under it by at least 3:1 (the floor for graphics).
TEST(Layout, LetterSlotLinesStandOutFromTheScreen) {
    RunOptions options;
    options.dataDir = dataWith({{"chack_lock_level", 2}, {"family_letter_slots", 1}});
    Session session(options);
    openActivity(session, 2);
    const json dump = session.look();
    const std::vector<json> lines = findNodes(dump, "text", "_");
    ASSERT_FALSE(lines.empty());
    const json frame = findNodes(dump, "image", "compurer.png").at(0);
    const Picture monitor("compurer.png");
    ASSERT_NE(monitor.surface, nullptr);
    const Box f = boxOf(frame);
    for (const json& line : lines) {
        // The screen's colour over the line's box, from the monitor picture
        // (drawn at scale 1, its rows from the top).
        const Box b = boxOf(line);
        const int x0 = static_cast<int>(b.x0 - f.x0), x1 = static_cast<int>(b.x1 - f.x0);
        const int y0 = static_cast<int>(f.y1 - b.y1), y1 = static_cast<int>(f.y1 - b.y0);
        const double screen =
            luminance(monitor.mean(x0, y0, x1, y1, 0), monitor.mean(x0, y0, x1, y1, 1),
                      monitor.mean(x0, y0, x1, y1, 2));
        const json& c = line["color"];
        const double ink = luminance(c[0].get<double>(), c[1].get<double>(), c[2].get<double>());
        EXPECT_GE((std::max(screen, ink) + 0.05) / (std::min(screen, ink) + 0.05), 3.0);
    }
}

TEST(Layout, EveryWordOfTheLetterKeyboardFitsBesideItsPicture) {
    checkWordLabels(1, "AtoZ_up_Bnt_btu_%d.png", "AtoZ_Used_Main_img%d.png", 26, 0);
}

TEST(Layout, EveryWordOfTheNumberKeyboardFitsBesideItsPicture) {
    checkWordLabels(4, "main_number_B_%d.png", "img_number_%d.png", 20, 1);
}

}  // namespace
}  // namespace activities_b
