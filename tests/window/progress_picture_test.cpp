// The parents' picture of progress after a simulated week: its tiles say how
// well each item is known by fill and colour, its bars the minutes of each
// day; shot offscreen at a phone's and a tablet's size.
#include "screens/progress_picture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/learning_record.h"
#include "engine/engine.h"
#include "engine/store/settings_store.h"
#include "tests/support/headless_run.h"
#include "tests/window/window_support.h"

namespace progress_picture_test {
namespace {

using learning::Activity;
using tovimo::test::Canvas;
using tovimo::test::colourDistance;
using tovimo::test::Rgb;

constexpr int kFirstDay = 300;
constexpr int kRestDay = 4;  // of the week's days 1 to 7: nothing played
// Seconds from one question to the next.
constexpr double kQuestionSeconds = 12.0;

Rgb rgb(engine::Color3B c) {
    return {c.r, c.g, c.b};
}

class ProgressPicture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::instance().reset();
        saved_ = engine::assetFolder();
        engine::setAssetFolder(TOVIMO_ASSETS_DIR);
        engine::SettingsStore::instance()->reset();
        engine::SettingsStore::instance()->open(tovimo::test::makeTempDir());
        learning::resetSession();
        learning::setDayClock([this] { return day_; });
    }
    void TearDown() override {
        kept_.clear();
        engine::drainAutoreleasePool();
        learning::setDayClock({});
        learning::resetSession();
        engine::SettingsStore::instance()->reset();
        engine::Director::instance().reset();
        engine::setAssetFolder(saved_);
    }

    // Day d (1 to 7) brings 10 * d questions, 12 s apart (two minutes a
    // question set of ten), round the five quizzes; the letters and words
    // stay on their first twelve items. The child knows an item whose index
    // is not a multiple of three, except that every colour below 3 is missed.
    // The last day adds a new word, answered right once.
    void simulateWeek() {
        engine::Director& director = engine::Director::instance();
        for (int d = 1; d <= 7; ++d) {
            day_ = kFirstDay + d;
            if (d == kRestDay) continue;
            for (int q = 0; q < 10 * d; ++q) {
                const Activity activity = learning::kActivities[q % learning::kActivityCount];
                const int items = std::min(12, learning::itemCount(activity));
                const int item = (q / learning::kActivityCount + d) % items;
                const bool right = activity == Activity::Colours ? item >= 3 : item % 3 != 0;
                learning::asked(activity, item, "test");
                director.stepFrame(kQuestionSeconds / 2);
                learning::answered(activity, right);
                director.stepFrame(kQuestionSeconds / 2);
            }
            // The last day also meets one new word, W, and gets it right.
            if (d == 7) {
                learning::asked(Activity::Words, 22, "test");
                director.stepFrame(kQuestionSeconds);
                learning::answered(Activity::Words, true);
            }
            // The night: the next day's first question is no play.
            director.stepFrame(600.0);
        }
    }
    engine::Node* picture(engine::Size size) {
        engine::Node* p = progress_picture::createFromRecord(size);
        if (p) kept_.push_back(p->shared_from_this());
        return p;
    }

    int day_ = kFirstDay;
    std::string saved_;
    std::vector<engine::NodePtr> kept_;
};

// Each tile shows its item's state twice, by colour and by fill; all four
// states appear after the week; the bars follow the minutes, today's last.
TEST_F(ProgressPicture, TilesAndBarsSayWhatTheRecordSays) {
    simulateWeek();
    const engine::Node* p = picture({1024, 768});
    ASSERT_NE(p, nullptr);
    std::map<learning::Known, int> seen;
    for (const learning::ActivityProgress& one : learning::progress()) {
        for (int i = 0; i < static_cast<int>(one.items.size()); ++i) {
            SCOPED_TRACE(std::string(learning::name(one.activity)) + " " + std::to_string(i));
            const engine::Node* tile = p->childByTag(progress_picture::kTileTag +
                                                     static_cast<int>(one.activity) * 100 + i);
            ASSERT_NE(tile, nullptr);
            const learning::Known known = learning::known(one.items[static_cast<std::size_t>(i)]);
            ++seen[known];
            float fill = 0.0f;
            for (const engine::NodePtr& child : tile->children()) {
                if (std::string(child->typeName()) != "Box") continue;
                fill = child->contentSize().height / tile->contentSize().height;
                EXPECT_EQ(child->color(), progress_picture::colourOf(known));
            }
            EXPECT_NEAR(fill, progress_picture::fillOf(known), 1e-4);
        }
    }
    for (learning::Known k : {learning::Known::NotYet, learning::Known::Missed,
                              learning::Known::Learning, learning::Known::Known})
        EXPECT_GT(seen[k], 0) << learning::mark(k);

    const auto minutes = learning::minutesByDay();
    // Days 1 to 7 are the last seven entries: 2 * d minutes, none on the rest day.
    for (int d = 1; d <= 7; ++d)
        EXPECT_EQ(minutes[static_cast<std::size_t>(learning::kDaysKept - 8 + d)],
                  d == kRestDay ? 0 : 2 * d)
            << "day " << d;
    const auto barHeight = [&](int d) {
        const engine::Node* bar = p->childByTag(progress_picture::kDayTag + d);
        return bar ? bar->contentSize().height : -1.0f;
    };
    for (int d = 1; d < learning::kDaysKept; ++d) {
        if (minutes[static_cast<std::size_t>(d)] > minutes[static_cast<std::size_t>(d - 1)]) {
            EXPECT_GT(barHeight(d), barHeight(d - 1)) << d;
        }
    }
    EXPECT_NE(p->childByTag(progress_picture::kDayTag + learning::kDaysKept - 1)->color(),
              p->childByTag(progress_picture::kDayTag)->color())
        << "today's bar stands out";
}

// Shot at a phone's and a tablet's size: a missed tile is filled at its
// foot and empty at its head, a known tile full; today's bar is there. The
// shots are kept in the build folder to be looked at.
TEST_F(ProgressPicture, ShotsAtPhoneAndTabletSizesShowTheMarks) {
    simulateWeek();
    struct Case {
        const char* name;
        int w, h;
    };
    for (const Case c : {Case{"phone", 760, 360}, Case{"tablet", 1024, 768}}) {
        SCOPED_TRACE(c.name);
        const engine::Size size{static_cast<float>(c.w), static_cast<float>(c.h)};
        engine::Scene* scene = engine::Scene::create();
        kept_.push_back(scene->shared_from_this());
        engine::Node* p = progress_picture::createFromRecord(size);
        ASSERT_NE(p, nullptr);
        scene->addChild(p);
        Canvas canvas(c.w, c.h);
        canvas.renderer().setDesignSize(size);
        canvas.renderer().drawScene(*scene);
        canvas.save(std::string(TOVIMO_BUILD_DIR) + "/progress_picture_" + c.name + ".png");

        // A point `up` of the way up a tile, a fifth in from its left edge.
        const auto sample = [&](const engine::Node* node, float up) {
            const engine::Rect box = node->worldBoundingBox();
            const SDL_FPoint px = canvas.renderer().toPixels(
                {box.origin.x + box.size.width * 0.2f, box.origin.y + box.size.height * up});
            return canvas.at(static_cast<int>(px.x), static_cast<int>(px.y));
        };
        const auto tile = [&](Activity a, int item) {
            return p->childByTag(progress_picture::kTileTag + static_cast<int>(a) * 100 + item);
        };
        const engine::Node* missed = tile(Activity::Colours, 0);
        const engine::Node* known = tile(Activity::Counts, 1);
        const engine::Node* never = tile(Activity::Letters, 20);
        ASSERT_TRUE(missed && known && never);
        const Rgb empty = rgb(progress_picture::colourOf(learning::Known::NotYet));
        EXPECT_LE(colourDistance(sample(missed, 0.1f),
                                 rgb(progress_picture::colourOf(learning::Known::Missed))),
                  8);
        EXPECT_LE(colourDistance(sample(missed, 0.9f), empty), 8);
        EXPECT_LE(colourDistance(sample(known, 0.9f),
                                 rgb(progress_picture::colourOf(learning::Known::Known))),
                  8);
        EXPECT_LE(colourDistance(sample(never, 0.1f), empty), 8);
        const engine::Node* today =
            p->childByTag(progress_picture::kDayTag + learning::kDaysKept - 1);
        EXPECT_LE(colourDistance(sample(today, 0.5f), rgb(today->color())), 8);
    }
}

}  // namespace
}  // namespace progress_picture_test
