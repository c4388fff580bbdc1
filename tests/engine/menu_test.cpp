// When a menu claims a touch, what its buttons show, and when they fire.
#include <string>

#include "engine_fixture.h"

namespace {

using namespace engine;
using enginetest::EngineTest;

// A layer with a 100 x 100 button at the screen centre inside a menu, and a
// listener below the menu that shows whether the menu let the touch through.
class MenuTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        dir_ = enginetest::freshTempDir("engine-menu");
        enginetest::writeFile(dir_ / "btn.png", enginetest::pngHeader(100, 100));
        enginetest::writeFile(dir_ / "btn_down.png", enginetest::pngHeader(100, 100));
        setAssetFolder(dir_.string());
        layer_ = runningLayer();
        holder_ = Node::create();
        layer_->addChild(holder_, 1);
        item_ = MenuItemImage::create("btn.png", "btn_down.png", [this](MenuItem*) { ++fired_; });
        item_->setPosition(0, 0);  // the menu's origin is the screen centre
        menu_ = Menu::create({item_});
        holder_->addChild(menu_);
        TouchListener below;
        below.onBegan = [this](const Touch&) {
            ++belowSaw_;
            return false;
        };
        EventDispatcher::instance().addTouchListener(layer_, std::move(below));
    }
    void TearDown() override {
        EngineTest::TearDown();
        std::filesystem::remove_all(dir_);
    }
    void touch(TouchPhase phase, Vec2 design) {
        EventDispatcher::instance().dispatchTouch(phase, director().view().designToView(design));
    }

    std::filesystem::path dir_;
    Layer* layer_ = nullptr;
    Node* holder_ = nullptr;
    MenuItemImage* item_ = nullptr;
    Menu* menu_ = nullptr;
    int fired_ = 0;
    int belowSaw_ = 0;
};

TEST_F(MenuTest, ItemsTakeTheirImageSizeAndTheMenuSitsAtTheCentre) {
    EXPECT_EQ(item_->contentSize(), Size(100, 100));
    EXPECT_EQ(menu_->position(), Vec2(512, 384));
    EXPECT_EQ(item_->worldBoundingBox(), Rect(462, 334, 100, 100));
}

TEST_F(MenuTest, ATapOnTheButtonShowsTheSelectedImageAndFiresOnRelease) {
    touch(TouchPhase::Began, {512, 384});
    EXPECT_TRUE(item_->isSelected());
    EXPECT_EQ(item_->imageFile(), "btn_down.png");
    EXPECT_EQ(fired_, 0);
    touch(TouchPhase::Moved, {700, 384});  // off the button: normal image
    EXPECT_EQ(item_->imageFile(), "btn.png");
    touch(TouchPhase::Moved, {520, 390});
    EXPECT_EQ(item_->imageFile(), "btn_down.png");
    touch(TouchPhase::Ended, {520, 390});
    EXPECT_EQ(fired_, 1);
    EXPECT_FALSE(item_->isSelected());
    EXPECT_EQ(belowSaw_, 0);  // claimed and swallowed
}

TEST_F(MenuTest, ReleasingOffTheButtonOrCancellingDoesNotFire) {
    touch(TouchPhase::Began, {512, 384});
    touch(TouchPhase::Ended, {900, 100});
    touch(TouchPhase::Began, {512, 384});
    touch(TouchPhase::Cancelled, {512, 384});
    EXPECT_EQ(fired_, 0);
    EXPECT_FALSE(item_->isSelected());
}

struct ClaimCase {
    const char* what;
    void (*setup)(Node* holder, Menu* menu, MenuItemImage* item);
    Vec2 at;
};

class MenuClaimTest : public MenuTest, public ::testing::WithParamInterface<ClaimCase> {};

// In each case the menu must not claim: the touch reaches the listener below
// and the button never fires.
TEST_P(MenuClaimTest, TheMenuLetsTheTouchThrough) {
    const ClaimCase& c = GetParam();
    c.setup(holder_, menu_, item_);
    touch(TouchPhase::Began, c.at);
    touch(TouchPhase::Ended, c.at);
    EXPECT_EQ(belowSaw_, 1) << c.what;
    EXPECT_EQ(fired_, 0) << c.what;
    EXPECT_FALSE(item_->isSelected()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MenuClaimTest,
    ::testing::Values(
        ClaimCase{"touch off the item", [](Node*, Menu*, MenuItemImage*) {}, {100, 100}},
        ClaimCase{"disabled item",
                  [](Node*, Menu*, MenuItemImage* i) { i->setEnabled(false); },
                  {512, 384}},
        ClaimCase{"hidden item",
                  [](Node*, Menu*, MenuItemImage* i) { i->setVisible(false); },
                  {512, 384}},
        ClaimCase{"disabled menu",
                  [](Node*, Menu* m, MenuItemImage*) { m->setEnabled(false); },
                  {512, 384}},
        ClaimCase{"hidden menu",
                  [](Node*, Menu* m, MenuItemImage*) { m->setVisible(false); },
                  {512, 384}},
        ClaimCase{"hidden ancestor",
                  [](Node* h, Menu*, MenuItemImage*) { h->setVisible(false); },
                  {512, 384}},
        ClaimCase{"item moved away",
                  [](Node*, Menu*, MenuItemImage* i) { i->setPosition(300, 0); },
                  {512, 384}}),
    [](const auto& info) {
        std::string name = info.param.what;
        for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });

TEST_F(MenuTest, HitTestsFollowTheItemsScaleAndTheLayersScaleIn) {
    layer_->setAnchorPoint({0.5f, 1.0f});
    layer_->setScale(1.0f, 0.75f);
    item_->setScale(2.0f);
    // The button now covers 412..612 in x and, on screen, 192 + 284 * 0.75 up.
    touch(TouchPhase::Began, {605, 192 + 290 * 0.75f});
    touch(TouchPhase::Ended, {605, 192 + 290 * 0.75f});
    EXPECT_EQ(fired_, 1);
}

TEST_F(MenuTest, ACallbackMayRemoveTheWholeMenu) {
    item_->setCallback([this](MenuItem*) {
        ++fired_;
        holder_->removeFromParent();
    });
    NodeHandle menu(menu_);
    touch(TouchPhase::Began, {512, 384});
    touch(TouchPhase::Ended, {512, 384});
    EXPECT_EQ(fired_, 1);
    frames(1);  // the nodes were created this frame: the pool frees them now
    EXPECT_FALSE(menu);
}

TEST_F(MenuTest, ChangingTheImageKeepsPlaceScaleAndAnchor) {
    enginetest::writeFile(dir_ / "wide.png", enginetest::pngHeader(200, 40));
    item_->setPosition(30, -20);
    item_->setScale(0.5f, 2.0f);
    item_->setAnchorPoint({0.25f, 0.5f});
    item_->setNormalImage("wide.png");
    EXPECT_EQ(item_->contentSize(), Size(200, 40));
    EXPECT_EQ(item_->position(), Vec2(30, -20));
    EXPECT_EQ(item_->scaleX(), 0.5f);
    EXPECT_EQ(item_->scaleY(), 2.0f);
    EXPECT_EQ(item_->anchorPoint(), Vec2(0.25f, 0.5f));
    // The anchor point stays where the position puts it: (512 + 30, 384 - 20).
    const Vec2 anchorWorld = item_->convertToWorldSpace({50, 20});
    EXPECT_NEAR(anchorWorld.x, 542.0f, 1e-3);
    EXPECT_NEAR(anchorWorld.y, 364.0f, 1e-3);
}

// Device frame sizes: the touch arrives in the frame's pixels, the layer is
// scaled in towards its top edge and turned; the hit test must follow all of it.
struct FrameCase {
    Size frame;
    float layerScaleY;
    float layerRotation;
};

class MenuUnderFrameTest : public MenuTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(MenuUnderFrameTest, TouchesJustInsideFireAndJustOutsideDoNot) {
    const FrameCase c = GetParam();
    view_->setFrameSize(c.frame);
    layer_->setAnchorPoint({0.5f, 1.0f});
    layer_->setScale(1.0f, c.layerScaleY);
    layer_->setRotation(c.layerRotation);
    // Points in the button's own space, taken to the screen and then to pixels.
    const struct {
        Vec2 local;
        int fires;
    } points[] = {{{50, 50}, 1}, {{1, 1}, 1},    {{99, 99}, 1}, {{1, 99}, 1},
                  {{-1, 50}, 0}, {{101, 50}, 0}, {{50, -1}, 0}, {{50, 101}, 0}};
    for (const auto& p : points) {
        fired_ = 0;
        const Vec2 pixel = director().view().designToView(item_->convertToWorldSpace(p.local));
        EventDispatcher::instance().dispatchTouch(TouchPhase::Began, pixel);
        EventDispatcher::instance().dispatchTouch(TouchPhase::Ended, pixel);
        EXPECT_EQ(fired_, p.fires) << "local " << p.local.x << "," << p.local.y;
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, MenuUnderFrameTest,
                         ::testing::Values(FrameCase{{2048, 1536}, 0.75f, 0.0f},
                                           FrameCase{{800, 600}, 0.75f, 0.0f},
                                           FrameCase{{800, 600}, 0.8f, 12.0f},
                                           FrameCase{{1280, 800}, 0.9f, -30.0f},
                                           FrameCase{{2048, 1536}, 1.0f, 90.0f}));

TEST_F(MenuTest, AMenuAddedAgainListensAgain) {
    NodePtr keep = menu_->shared_from_this();
    menu_->removeFromParent();
    touch(TouchPhase::Began, {512, 384});
    touch(TouchPhase::Ended, {512, 384});
    EXPECT_EQ(fired_, 0);
    holder_->addChild(menu_);
    touch(TouchPhase::Began, {512, 384});
    touch(TouchPhase::Ended, {512, 384});
    EXPECT_EQ(fired_, 1);
}

}  // namespace
