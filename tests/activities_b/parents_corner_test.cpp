// tests/activities_b/parents_corner_test.cpp - the parents' corner entry of
// both settings panels, in this process with a host of the test's own.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "bridge/host_calls.h"
#include "engine/host/host.h"
#include "screens/baby_setting_panel.h"
#include "screens/setting_playarea.h"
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

}  // namespace
