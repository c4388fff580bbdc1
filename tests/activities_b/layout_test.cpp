// tests/activities_b/layout_test.cpp - what a child's finger and eye meet:
// in every keyboard no two key boxes overlap or touch, every key lies on the
// monitor's key tray and is as large as that allows; every word label of the
// two free-play keyboards stays on the monitor's screen, clear of its picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/activities_b/activity_session.h"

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

TEST(Layout, EveryWordOfTheLetterKeyboardFitsBesideItsPicture) {
    checkWordLabels(1, "AtoZ_up_Bnt_btu_%d.png", "AtoZ_Used_Main_img%d.png", 26, 0);
}

TEST(Layout, EveryWordOfTheNumberKeyboardFitsBesideItsPicture) {
    checkWordLabels(4, "main_number_B_%d.png", "img_number_%d.png", 20, 1);
}

}  // namespace
}  // namespace activities_b
