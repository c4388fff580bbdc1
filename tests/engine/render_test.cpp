// What a frame draws: order, cascaded opacity, visibility and batching.
#include "engine_fixture.h"

namespace {

using namespace engine;
using enginetest::EngineTest;

class RenderTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        layer_ = runningLayer();
    }
    // The parent takes the sprite, so the returned pointer is valid only while the sprite stays in
    // the tree.
    Sprite* sprite(Node* parent, const char* file, int z = 0) {
        Sprite* s = Sprite::create(file);  // missing files: 64 x 64 placeholders
        parent->addChild(s, z);
        return s;
    }
    // Collects from the whole running scene without stepping a frame, so changes made just before
    // the call show up and no timer or action interferes.
    RenderList draw() {
        RenderList list;
        collectDrawCommands(*director().runningScene(), list);
        return list;
    }
    Layer* layer_ = nullptr;
};

TEST_F(RenderTest, QuadsCoverTheContentRectInDesignSpace) {
    Sprite* s = sprite(layer_, "a.png");
    s->setPosition(100, 200);
    s->setColor({10, 20, 30});
    const RenderList list = draw();
    ASSERT_EQ(list.quadCount(), 1u);
    const Quad& q = list.commands()[0].quads[0];
    // The sprite is centred on (100, 200) and is 64 wide and high, so it reaches 32 to each side.
    // The corners run counterclockwise from the lower left.
    EXPECT_EQ(q.corner[0], Vec2(68, 168));
    EXPECT_EQ(q.corner[1], Vec2(132, 168));
    EXPECT_EQ(q.corner[2], Vec2(132, 232));
    EXPECT_EQ(q.corner[3], Vec2(68, 232));
    // Texture v runs downwards while y runs upwards, so the lower left corner takes v = 1.
    // Swapping the two would draw images upside down.
    EXPECT_EQ(q.uv[0], Vec2(0, 1));
    EXPECT_EQ(q.uv[2], Vec2(1, 0));
    EXPECT_EQ(q.color, (Color4B{10, 20, 30, 255}));
    EXPECT_EQ(list.commands()[0].texture.file, "a.png");
}

TEST_F(RenderTest, DrawingOrderAndBatchingOfOneTexture) {
    Sprite* parent = sprite(layer_, "p.png");
    sprite(parent, "a.png", 1);
    sprite(parent, "a.png", 2);
    // A negative z puts this child before its own parent, which is why b.png comes ahead of p.png
    // below.
    sprite(parent, "b.png", -1);
    sprite(layer_, "c.png");
    sprite(layer_, "a.png");
    const RenderList list = draw();
    // Consecutive quads of one texture share a command; a break starts a new one.
    const char* files[] = {"b.png", "p.png", "a.png", "c.png", "a.png"};
    const std::size_t quads[] = {1, 1, 2, 1, 1};
    ASSERT_EQ(list.commands().size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(list.commands()[i].texture.file, files[i]) << i;
        EXPECT_EQ(list.commands()[i].quads.size(), quads[i]) << i;
    }
    EXPECT_EQ(list.quadCount(), 6u);
}

TEST_F(RenderTest, OpacityCascadesAndInvisibleBranchesAreSkipped) {
    Node* group = Node::create();
    layer_->addChild(group);
    group->setOpacity(128);
    Sprite* s = sprite(group, "a.png");
    s->setOpacity(128);
    Sprite* hidden = sprite(layer_, "h.png");
    sprite(hidden, "under_hidden.png");
    hidden->setVisible(false);
    const RenderList list = draw();
    ASSERT_EQ(list.quadCount(), 1u);
    // Opacities multiply down the tree: 128 * 128 / 255 = 64.25, stored as 64. The hidden sprite's
    // child is visible itself but is skipped with its parent.
    EXPECT_EQ(list.commands()[0].quads[0].color.a, 64);
}

TEST_F(RenderTest, ButtonsAndLabelsDrawWhatTheyShow) {
    MenuItemImage* item = MenuItemImage::create("n.png", "s.png", nullptr);
    layer_->addChild(Menu::create({item}));
    layer_->addChild(Label::createWithTTF("Dog", "none.ttf", 30));
    // A selected item draws its second image in place of the first, so there are still just two
    // commands, in the order of adding.
    item->setSelected(true);
    RenderList list = draw();
    ASSERT_EQ(list.commands().size(), 2u);
    EXPECT_EQ(list.commands()[0].texture.file, "s.png");
    // A reference into list, which must therefore stay alive and unchanged while text is used.
    const TextureKey& text = list.commands()[1].texture;
    EXPECT_EQ(text.kind, TextureKey::Kind::Text);
    EXPECT_EQ(text.text, "Dog");
    EXPECT_EQ(text.fontSize, 30.0f);
    item->setSelected(false);
    // The temporary list lives until the end of the whole expression, so reading from it here is
    // valid.
    EXPECT_EQ(draw().commands()[0].texture.file, "n.png");
}

}  // namespace
