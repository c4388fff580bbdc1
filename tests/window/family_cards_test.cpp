// The family layer's cards as the SDL renderer draws them over a game: how
// well their texts stand out, that Stay and Leave differ in shape, and that
// with the game font's real metrics every text stays on its card. Input and
// policy are tested in tests/family; fingers on a real window in
// finger_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

#include "engine/backend/sdl/ttf_text.h"
#include "engine/core/scene.h"
#include "engine/nodes/solid_rect.h"
#include "engine/render/text_measurer.h"
#include "engine/store/settings_store.h"
#include "engine/system/file_utils.h"
#include "tests/family/cards_fixture.h"
#include "tests/window/window_support.h"

namespace family_cards_test {

using tovimo::family::kAdCloseDelay;
using CardKind = tovimo::family::CardKind;
using Control = tovimo::family::Control;

double luminance(tovimo::test::Rgb c) {
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

double contrast(tovimo::test::Rgb a, tovimo::test::Rgb b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

int packed(tovimo::test::Rgb c) {
    return c.r << 16 | c.g << 8 | c.b;
}
tovimo::test::Rgb unpacked(int k) {
    return {k >> 16 & 255, k >> 8 & 255, k & 255};
}

// The cards over a busy game (stripes of light and dark), drawn by the SDL
// renderer with the game font's real metrics.
class DrawnCards : public tovimo::test::Cards {
protected:
    void SetUp() override {
        Cards::SetUp();
        savedAssets_ = engine::assetFolder();
        engine::setAssetFolder(TOVIMO_ASSETS_DIR);
        engine::setTextMeasurer(&measurer_);
        engine::Scene* game = engine::Scene::create();
        for (int i = 0; i < 16; ++i) {
            engine::SolidRect* stripe =
                engine::SolidRect::create({64, 768}, i % 2 ? engine::Color4B{250, 250, 250, 255}
                                                           : engine::Color4B{20, 120, 200, 255});
            stripe->setPosition(static_cast<float>(i * 64), 0);
            game->addChild(stripe);
        }
        engine::Director::instance().runWithScene(game);
        run(kFrame);
    }
    void TearDown() override {
        engine::setTextMeasurer(nullptr);
        engine::setAssetFolder(savedAssets_);
        Cards::TearDown();
    }
    void draw() { canvas_.renderer().drawFrame(engine::Director::instance().frameInfo()); }

    // For every text of the card: what is behind it (the commonest colour of
    // the ring just outside its box) against the text's own colour (the
    // colour inside the box, seen on enough pixels, that stands out most).
    void expectReadableTexts(const std::string& card) {
        draw();
        ASSERT_FALSE(cards_->texts().empty()) << card;
        for (const auto& t : cards_->texts()) {
            const int x0 = static_cast<int>(t.box.minX()), x1 = static_cast<int>(t.box.maxX());
            const int y0 = static_cast<int>(768 - t.box.maxY()),
                      y1 = static_cast<int>(768 - t.box.minY());
            std::map<int, int> ring, inside;
            for (int y = y0 - 3; y <= y1 + 3; ++y) {
                for (int x = x0 - 3; x <= x1 + 3; ++x) {
                    if (x < 0 || y < 0 || x >= canvas_.width() || y >= canvas_.height()) continue;
                    const bool in = x >= x0 && x <= x1 && y >= y0 && y <= y1;
                    ++(in ? inside : ring)[packed(canvas_.at(x, y))];
                }
            }
            const auto back = std::max_element(ring.begin(), ring.end(), [](auto& a, auto& b) {
                                  return a.second < b.second;
                              })->first;
            double best = 1.0;
            for (const auto& [colour, n] : inside)
                if (n >= 12) best = std::max(best, contrast(unpacked(colour), unpacked(back)));
            EXPECT_GE(best, 4.5) << card << ": \"" << t.text << "\"";
            // With the font's real metrics too, each text is on its card.
            const engine::Rect c = cards_->cardBox();
            EXPECT_TRUE(t.box.minX() >= c.minX() && t.box.maxX() <= c.maxX())
                << card << ": \"" << t.text << "\" is wider than its card";
        }
        // CARD_SHOTS=DIR keeps the shots, for looking at a failure.
        if (const char* d = std::getenv("CARD_SHOTS"))
            canvas_.save(std::string(d) + "/" + card + ".png");
    }

    engine::sdl::TtfTextMeasurer measurer_;
    tovimo::test::Canvas canvas_;
    std::string savedAssets_;
};

TEST_F(DrawnCards, EveryTextOnTheCardsStandsOutByAtLeastFourAndAHalfToOne) {
    engine::SettingsStore::instance()->openInMemory("a test without a disk");
    cards_->request("exit_dialog");
    expectReadableTexts("exit dialog");
    back();
    askByTap("share");
    tap(digit(4));
    expectReadableTexts("gate");
    answer("0");
    expectReadableTexts("gate, one wrong answer");
    answer("0");
    expectReadableTexts("gate, locked");
    back();
    run(tovimo::family::kGateLockSeconds + kFrame);
    askByTap("rate");
    answerRight();
    expectReadableTexts("page");
    back();
    cards_->request("full_ad");
    expectReadableTexts("ad, counting down");
    run(kAdCloseDelay + kFrame);
    expectReadableTexts("ad");
    back();
    cards_->request("parents_corner");
    answerRight();
    expectReadableTexts("parents' corner");
    tap(Control::Switch0);
    ASSERT_TRUE(cards_->saveFailed());
    expectReadableTexts("parents' corner, not saved");
    tap(Control::Progress);
    expectReadableTexts("progress");
    tap(Control::Done);
    tap(Control::StartOver);
    expectReadableTexts("start over");
    tap(Control::KeepRecord);
    back();
    engine::SettingsStore::instance()->reset();
}

// Stay and Leave differ in more than colour: a filled face and an outlined
// one, which look apart in grey too.
TEST_F(DrawnCards, StayAndLeaveDifferInShapeNotOnlyInColour) {
    cards_->request("exit_dialog");
    draw();
    const auto grey = [&](int x, int y) {
        return static_cast<int>(luminance(canvas_.at(x, y)) * 255);
    };
    int differ = 0, total = 0;
    const engine::Rect a = *cards_->boxOf(Control::Stay), b = *cards_->boxOf(Control::Leave);
    for (int dy = 6; static_cast<float>(dy) < a.size.height - 6; dy += 2) {
        for (int dx = 6; dx < 70; dx += 2) {
            const int ya = static_cast<int>(768 - a.maxY()) + dy;
            const int yb = static_cast<int>(768 - b.maxY()) + dy;
            ++total;
            if (std::abs(grey(static_cast<int>(a.minX()) + dx, ya) -
                         grey(static_cast<int>(b.minX()) + dx, yb)) > 60)
                ++differ;
        }
    }
    EXPECT_GT(differ, total / 2) << "the faces look alike in grey";
}

// The locked gate shows a clock whose hand runs round as its time goes, not
// a number to read.
TEST_F(DrawnCards, TheLockedGateShowsAClockThatRunsDown) {
    askByTap("share");
    answer("0");
    answer("0");
    ASSERT_GT(cards_->gateLockedFor(), 0.0);
    for (const auto& t : cards_->texts())
        EXPECT_EQ(t.text.find_first_of("0123456789"), std::string::npos) << t.text;
    // The hand (red) points up at first, and down after half the time (it
    // moves once a second, so within a second's turn of straight down).
    const auto redNear = [&](float dx, float dy) {
        int red = 0;
        for (int y = -6; y <= 6; ++y)
            for (int x = -24; x <= 24; ++x) {
                const tovimo::test::Rgb c = canvas_.at(static_cast<int>(512 + dx) + x,
                                                       static_cast<int>(768 - (400 + dy)) + y);
                if (c.r > 150 && c.g < 80 && c.b < 80) ++red;
            }
        return red > 20;
    };
    draw();
    EXPECT_TRUE(redNear(0, 80));
    EXPECT_FALSE(redNear(0, -80));
    run(tovimo::family::kGateLockSeconds / 2);
    draw();
    if (const char* d = std::getenv("CARD_SHOTS")) canvas_.save(std::string(d) + "/clock.png");
    EXPECT_FALSE(redNear(0, 80));
    EXPECT_TRUE(redNear(0, -80));
}

}  // namespace family_cards_test
