// tests/activities/parents_corner_test.cpp - the parents' corner entry of
// both settings panels, in this process with a host of the test's own.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "activities/colour_quiz.h"
#include "activities/number_word_quiz.h"
#include "activities/picture_quiz.h"
#include "activities/word_spelling.h"
#include "app/family_options.h"
#include "bridge/host_calls.h"
#include "engine/host/host.h"
#include "engine/store/settings_store.h"
#include "screens/activity_settings_panel.h"
#include "screens/menu_settings_panel.h"
#include "tests/engine/engine_fixture.h"

namespace {

// A host that may have a parents' corner and counts how often it is opened.
class CornerHost final : public engine::Host {
public:
    explicit CornerHost(bool corner) : corner_(corner) {}
    engine::HostAnswer call(const engine::HostRequest& /*request*/) override { return {}; }
    bool hasParentsCorner() const override { return corner_; }
    void openParentsCorner() override { ++opened; }
    int opened = 0;

private:
    bool corner_;
};

struct PanelKind {
    const char* name;
    std::function<SettingsPanel*()> create;
};

const PanelKind kPanels[] = {
    {"main screen", [] { return static_cast<SettingsPanel*>(Baby_setting_panel::create()); }},
    {"activities", [] { return static_cast<SettingsPanel*>(Setting_Playarea::create()); }},
};

class ParentsCorner : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::setAssetFolder(TOVIMO_ASSETS_DIR);
    }
    void TearDown() override {
        engine::setHost(nullptr);
        EngineTest::TearDown();
    }

    // A running scene holding a panel made by `kind` with `host` installed.
    SettingsPanel* runPanel(const PanelKind& kind, CornerHost& host) {
        engine::setHost(&host);
        engine::Scene* scene = engine::Scene::create();
        SettingsPanel* panel = kind.create();
        if (!panel) return nullptr;
        scene->addChild(panel, 0);
        director().runWithScene(scene);
        frames(1);
        return panel;
    }
    // The panel's menus by the tag of their one button.
    static std::map<int, engine::Node*> menusByTag(const SettingsPanel* panel) {
        std::map<int, engine::Node*> menus;
        for (const engine::NodePtr& menu : panel->children()) {
            for (const engine::NodePtr& item : menu->children()) menus[item->tag()] = menu.get();
        }
        return menus;
    }
    // A touch on the middle of the button of `tag`.
    void tapButton(const SettingsPanel* panel, int tag) {
        engine::Node* item = menusByTag(panel).at(tag)->childByTag(tag);
        const engine::Rect box = item->worldBoundingBox();
        const engine::Vec2 at = director().view().designToView({box.midX(), box.midY()});
        engine::EventDispatcher::instance().dispatchTouch(engine::TouchPhase::Began, at);
        engine::EventDispatcher::instance().dispatchTouch(engine::TouchPhase::Ended, at);
    }
};

TEST_F(ParentsCorner, WithoutACornerThePanelHoldsItsFiveButtons) {
    for (const PanelKind& kind : kPanels) {
        SCOPED_TRACE(kind.name);
        CornerHost host(false);
        SettingsPanel* panel = runPanel(kind, host);
        ASSERT_NE(panel, nullptr);
        std::map<int, engine::Node*> menus = menusByTag(panel);
        EXPECT_EQ(menus.size(), 5u);
        EXPECT_EQ(menus.count(SettingsPanel::kParentsCornerTag), 0u);
        director().reset();
    }
}

// The entry hides under the others while the panel is shut, slides out last
// and lowest, is smaller than the others, and opens the corner once per tap.
TEST_F(ParentsCorner, TheHostsCornerHasASmallEntryThatOpensIt) {
    for (const PanelKind& kind : kPanels) {
        SCOPED_TRACE(kind.name);
        CornerHost host(true);
        SettingsPanel* panel = runPanel(kind, host);
        ASSERT_NE(panel, nullptr);
        std::map<int, engine::Node*> menus = menusByTag(panel);
        ASSERT_EQ(menus.size(), 6u);
        engine::Node* corner = menus.at(SettingsPanel::kParentsCornerTag);
        const engine::Vec2 shut = menus.at(1)->position();
        EXPECT_EQ(corner->position(), shut);
        EXPECT_EQ(panel->children().front().get(), corner) << "drawn below the other buttons";
        const float entryScale = menus.at(2)->childByTag(2)->scaleX();
        EXPECT_FLOAT_EQ(corner->childByTag(SettingsPanel::kParentsCornerTag)->scaleX(),
                        0.6f * entryScale);

        tapButton(panel, 1);  // the settings button opens the panel
        frames(2 * 60);
        EXPECT_TRUE(panel->isOpen());
        for (int tag = 1; tag <= 5; ++tag)
            EXPECT_NEAR(menus.at(tag)->position().y, shut.y - 100.0f * (tag - 1), 1e-3) << tag;
        EXPECT_NEAR(corner->position().y, shut.y - 500.0f, 1e-3);
        EXPECT_EQ(host.opened, 0);

        tapButton(panel, SettingsPanel::kParentsCornerTag);
        EXPECT_EQ(host.opened, 1);
        tapButton(panel, SettingsPanel::kParentsCornerTag);  // within the panel's 1 s pause
        EXPECT_EQ(host.opened, 1);
        frames(70);
        tapButton(panel, SettingsPanel::kParentsCornerTag);
        EXPECT_EQ(host.opened, 2);
        director().reset();
    }
}

// --- a switch acts in the open activity -----------------------------------------

// A family host: a corner, and what its families start with.
class FamilyHost final : public engine::Host {
public:
    explicit FamilyHost(engine::FamilyOptions defaults) : defaults_(defaults) {}
    engine::HostAnswer call(const engine::HostRequest& /*request*/) override { return {}; }
    engine::FamilyOptions familyDefaults() const override { return defaults_; }
    bool hasParentsCorner() const override { return true; }

private:
    engine::FamilyOptions defaults_;
};

// Every node under `node` (itself included) that `keep` keeps.
void collect(const engine::Node* node, const std::function<bool(const engine::Node*)>& keep,
             std::vector<const engine::Node*>& out) {
    if (keep(node)) out.push_back(node);
    for (const engine::NodePtr& child : node->children()) collect(child.get(), keep, out);
}

// The visible outlines of word spelling's letter slots.
int visibleOutlines(const engine::Node* scene) {
    std::vector<const engine::Node*> found;
    collect(
        scene,
        [](const engine::Node* n) {
            const auto* label = dynamic_cast<const engine::Label*>(n);
            return label && label->string() == "_" && label->isVisible();
        },
        found);
    return static_cast<int>(found.size());
}

// The colour quiz's marks on its paints.
int colourMarks(const engine::Node* scene) {
    std::vector<const engine::Node*> found;
    collect(
        scene,
        [](const engine::Node* n) {
            const auto* sprite = dynamic_cast<const engine::Sprite*>(n);
            return sprite && sprite->image().rfind("Colour_Mark_", 0) == 0;
        },
        found);
    return static_cast<int>(found.size());
}

class SwitchInTheOpenActivity : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::setAssetFolder(TOVIMO_ASSETS_DIR);
        store()->reset();
        store()->open(tovimo::test::makeTempDir());
        engine::setHost(&host_);
        // The frame clock starts again: no voice of an earlier test sounds.
        engine::AudioEngine::instance().reset();
    }
    void TearDown() override {
        director().reset();
        engine::setHost(nullptr);
        store()->reset();
        EngineTest::TearDown();
    }
    static engine::SettingsStore* store() { return engine::SettingsStore::instance(); }
    // Runs `scene` past its first frames.
    engine::Scene* open(engine::Scene* scene) {
        director().runWithScene(scene);
        frames(3);
        return scene;
    }
    // The files of the sound effects started since `trace` began.
    static std::vector<std::string> sounds(const enginetest::TraceCapture& trace) {
        std::vector<std::string> out;
        for (const auto& e : trace.events("sfx")) out.push_back(e.value("file", ""));
        return out;
    }

    // The desktop's and the page's defaults: read aloud and letter slots on.
    FamilyHost host_{{true, true, false}};
};

// Letter slots switched off and on again in an open word spelling: the
// outlines go and come back at once, and only that option's key is
// written (read aloud and colour marks keep following the host).
TEST_F(SwitchInTheOpenActivity, LetterSlotsFollowTheSwitchAndOnlyItsKeyIsWritten) {
    const engine::Scene* scene = open(Phase_2::createScene());
    const int outlines = visibleOutlines(scene);
    ASSERT_GT(outlines, 0) << "the host starts families with letter slots on";

    setFamilyOption(FamilyOption::LetterSlots, false);
    EXPECT_EQ(visibleOutlines(scene), 0);
    EXPECT_EQ(store()->getIntegerForKey("family_letter_slots", -1), 0);
    EXPECT_EQ(store()->getIntegerForKey("family_read_aloud", -1), -1) << "not frozen";
    EXPECT_EQ(store()->getIntegerForKey("family_colour_marks", -1), -1) << "not frozen";

    setFamilyOption(FamilyOption::LetterSlots, true);
    EXPECT_EQ(visibleOutlines(scene), outlines);
    EXPECT_EQ(store()->getIntegerForKey("family_letter_slots", -1), 1);
    EXPECT_EQ(store()->getIntegerForKey("family_read_aloud", -1), -1);

    // The page's save of all three (one switched) writes the switched one.
    engine::FamilyOptions options = familyOptions();
    options.colourMarks = true;
    switchFamilyOptions(options);
    EXPECT_EQ(store()->getIntegerForKey("family_colour_marks", -1), 1);
    EXPECT_EQ(store()->getIntegerForKey("family_read_aloud", -1), -1);
}

// Colour marks switched on and off in an open colour quiz.
TEST_F(SwitchInTheOpenActivity, ColourMarksFollowTheSwitch) {
    const engine::Scene* scene = open(Phase_8::createScene());
    EXPECT_EQ(colourMarks(scene), 0);
    setFamilyOption(FamilyOption::ColourMarks, true);
    EXPECT_EQ(colourMarks(scene), Phase_8::kButtonCount);
    setFamilyOption(FamilyOption::ColourMarks, false);
    frames(1);
    EXPECT_EQ(colourMarks(scene), 0);
}

// The glows of spelling help behind word spelling's keys.
int hintGlows(const engine::Node* scene) {
    std::vector<const engine::Node*> found;
    collect(
        scene,
        [](const engine::Node* n) {
            const auto* sprite = dynamic_cast<const engine::Sprite*>(n);
            return sprite && sprite->image() == "Spell_hint_glow.png";
        },
        found);
    return static_cast<int>(found.size());
}

// Spelling help switched on in an open word spelling, once its word and
// count have been said: the word and the letter to find come at once, the
// key glows after the pause, and switched off the glow goes at once; only
// that option's key is written.
TEST_F(SwitchInTheOpenActivity, SpellingHelpFollowsTheSwitch) {
    const engine::Scene* scene = open(Phase_2::createScene());
    frames(6 * 60);
    ASSERT_EQ(hintGlows(scene), 0) << "the host starts families without it here";
    enginetest::TraceCapture trace;
    setFamilyOption(FamilyOption::SpellingHelp, true);
    EXPECT_EQ(store()->getIntegerForKey("family_spelling_help", -1), 1);
    EXPECT_EQ(store()->getIntegerForKey("family_read_aloud", -1), -1) << "not frozen";
    frames(4 * 60);
    const std::vector<std::string> said = sounds(trace);
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[0].rfind("Latter_name_", 0), 0u) << said[0];
    EXPECT_EQ(said[1].rfind("Latter_", 0), 0u) << said[1];
    EXPECT_EQ(hintGlows(scene), 0) << "not before the pause has passed";
    frames(4 * 60);
    EXPECT_EQ(hintGlows(scene), 1);
    setFamilyOption(FamilyOption::SpellingHelp, false);
    EXPECT_EQ(hintGlows(scene), 0);
}

// Read aloud switched on in an open quiz says the question soon after;
// switched off, what waits to be read is dropped.
struct ReadAloudSwitchCase {
    const char* name;
    engine::Scene* (*create)();
    const char* prefix;  // of the question's sound
};

void PrintTo(const ReadAloudSwitchCase& c, std::ostream* os) {
    *os << c.name;
}

class ReadAloudSwitch : public SwitchInTheOpenActivity,
                        public ::testing::WithParamInterface<ReadAloudSwitchCase> {
protected:
    long questions(const enginetest::TraceCapture& trace) const {
        const std::vector<std::string> said = sounds(trace);
        return std::count_if(said.begin(), said.end(), [&](const std::string& f) {
            return f.rfind(GetParam().prefix, 0) == 0;
        });
    }
};

// A voice long over, with more effects since than the audio engine keeps,
// holds nothing up.
TEST_P(ReadAloudSwitch, SaysTheQuestionOnceSwitchedOn) {
    store()->setIntegerForKey("family_read_aloud", 0);
    open(GetParam().create());
    play_area::playVoice("Correct.mp3");
    frames(60);
    for (std::size_t k = 0; k < 2 * engine::AudioEngine::kRemembered; ++k)
        engine::AudioEngine::instance().playEffect("Tap.mp3");
    enginetest::TraceCapture trace;
    setFamilyOption(FamilyOption::ReadAloud, true);
    frames(60);
    EXPECT_EQ(questions(trace), 1);
}

// Off before the question's turn to be read: it is not.
TEST_P(ReadAloudSwitch, SwitchedOffDropsWhatWaits) {
    open(GetParam().create());
    enginetest::TraceCapture trace;
    setFamilyOption(FamilyOption::ReadAloud, false);
    frames(4 * 60);
    EXPECT_EQ(questions(trace), 0);
}

const ReadAloudSwitchCase kReadAloudSwitchCases[] = {
    {"WordSpelling", [] { return Phase_2::createScene(); }, "Latter_name_"},
    {"PictureQuiz", [] { return Phase_3::createScene(); }, "Latter_name_"},
    {"NumberWordQuiz", [] { return Phase_5::createScene(); }, "Number_name_"},
};

INSTANTIATE_TEST_SUITE_P(Activities, ReadAloudSwitch, ::testing::ValuesIn(kReadAloudSwitchCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
