// The SDL renderer against images computed independently of it: each case
// places one fixture sprite (four coloured quadrants, so that a turn or a flip
// shows) and every output pixel is compared with what the node's transform says
// it must show.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>

#include "engine/engine.h"
#include "engine/trace/trace.h"
#include "tests/support/headless_run.h"
#include "tests/window/window_support.h"

namespace {

using namespace tovimo::test;
using engine::Vec2;

constexpr int kTexW = 64, kTexH = 48;

// A plain 2D affine map in doubles, written here so the reference does not
// share the engine's transform code.
struct Map {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;  // x' = a x + c y + tx
    Map then(const Map& o) const {                      // apply this, then o
        return {o.a * a + o.c * b, o.b * a + o.d * b,          o.a * c + o.c * d,
                o.b * c + o.d * d, o.a * tx + o.c * ty + o.tx, o.b * tx + o.d * ty + o.ty};
    }
    Map inverse() const {
        const double det = a * d - b * c;
        const double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
    void apply(double x, double y, double& ox, double& oy) const {
        ox = a * x + c * y + tx;
        oy = b * x + d * y + ty;
    }
};
Map translate(double x, double y) {
    return {1, 0, 0, 1, x, y};
}
Map scale(double sx, double sy) {
    return {sx, 0, 0, sy, 0, 0};
}
Map rotateClockwise(double deg) {
    const double r = deg * std::numbers::pi / 180.0;
    return {std::cos(r), -std::sin(r), std::sin(r), std::cos(r), 0, 0};
}

struct Case {
    const char* name;
    Vec2 position;
    float rotation;
    float scaleX, scaleY;
    uint8_t opacity;
    engine::Color3B tint;
    float layerScaleY;  // the scale-in: the layer shrinks towards its top edge
    float layerRotation;
};

const Case kCases[] = {
    {"plain", {300, 420}, 0, 2, 2, 255, {255, 255, 255}, 1, 0},
    {"rotated_30_clockwise", {512, 384}, 30, 3, 3, 255, {255, 255, 255}, 1, 0},
    {"mirrored_x", {512, 384}, 0, -3, 3, 255, {255, 255, 255}, 1, 0},
    {"mirrored_y", {512, 384}, 0, 3, -3, 255, {255, 255, 255}, 1, 0},
    {"rotated_and_mirrored", {600, 300}, 75, -2.5f, 2, 255, {255, 255, 255}, 1, 0},
    {"half_opacity", {512, 384}, 0, 3, 3, 128, {255, 255, 255}, 1, 0},
    {"tinted", {512, 384}, 0, 3, 3, 255, {255, 128, 0}, 1, 0},
    {"scale_in_towards_top", {512, 200}, 0, 3, 3, 255, {255, 255, 255}, 0.9f, 0},
    {"scale_in_under_rotated_child", {400, 300}, 40, 3, 2, 200, {255, 255, 255}, 0.75f, 0},
    {"rotated_layer_mid_scale_in", {512, 384}, 20, 2, 3, 255, {255, 255, 255}, 0.6f, 10},
};

// Cases print by name in test output.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class RenderFixture : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        dir_ = useAsAssetFolder(folder_);
        writeQuadrantPng(dir_ + "/quadrants.png", kTexW, kTexH);
    }
    void TearDown() override { engine::drainAutoreleasePool(); }
    TempFolder folder_;
    std::string dir_;
};

// Layer (origin at 0,0, pivot at the middle of its top edge) -> design space.
Map layerMap(const Case& c) {
    return translate(-512, -768)
        .then(scale(1, c.layerScaleY))
        .then(rotateClockwise(c.layerRotation))
        .then(translate(512, 768));
}

// Sprite content space -> layer space (anchor in the middle).
Map spriteMap(const Case& c) {
    return translate(-kTexW / 2.0, -kTexH / 2.0)
        .then(scale(c.scaleX, c.scaleY))
        .then(rotateClockwise(c.rotation))
        .then(translate(c.position.x, c.position.y));
}

TEST_P(RenderFixture, MatchesTheTransformWithinTolerance) {
    const Case& c = GetParam();
    engine::Scene* scene = engine::Scene::create();
    engine::NodePtr keep = scene->shared_from_this();
    engine::Layer* layer = engine::Layer::create();
    layer->setAnchorPoint({0.5f, 1.0f});
    layer->setScale(1.0f, c.layerScaleY);
    layer->setRotation(c.layerRotation);
    scene->addChild(layer);
    engine::Sprite* sprite = engine::Sprite::create("quadrants.png");
    ASSERT_NE(sprite, nullptr);
    ASSERT_EQ(sprite->contentSize(), engine::Size(kTexW, kTexH));
    sprite->setPosition(c.position);
    sprite->setRotation(c.rotation);
    sprite->setScale(c.scaleX, c.scaleY);
    sprite->setOpacity(c.opacity);
    sprite->setColor(c.tint);
    layer->addChild(sprite);

    Canvas canvas;
    engine::FrameInfo frame;
    frame.scene = scene;
    canvas.renderer().drawFrame(frame);

    const Map toContent = spriteMap(c).then(layerMap(c)).inverse();
    const double alpha = c.opacity / 255.0;
    long checked = 0, wrong = 0, covered = 0;
    for (int py = 0; py < canvas.height(); py += 2) {
        for (int px = 0; px < canvas.width(); px += 2) {
            const double dx = px + 0.5, dy = 768.0 - (py + 0.5);
            double lx = 0, ly = 0;
            toContent.apply(dx, dy, lx, ly);
            // Texel coordinates: u right, v down from the image's top.
            const double u = lx, v = kTexH - ly;
            const double margin = 1.5;  // filtering and edge rules blur this much
            const bool in = u > margin && u < kTexW - margin && v > margin && v < kTexH - margin;
            const bool out = u < -margin || u > kTexW + margin || v < -margin || v > kTexH + margin;
            const bool nearSplit =
                std::fabs(u - kTexW / 2.0) < margin || std::fabs(v - kTexH / 2.0) < margin;
            if (!in && !out) continue;
            if (in && nearSplit) continue;
            Rgb want{0, 0, 0};
            if (in) {
                const Rgb q = kQuadrant[v < kTexH / 2.0 ? 0 : 1][u < kTexW / 2.0 ? 0 : 1];
                want = {static_cast<int>(q.r * c.tint.r / 255.0 * alpha),
                        static_cast<int>(q.g * c.tint.g / 255.0 * alpha),
                        static_cast<int>(q.b * c.tint.b / 255.0 * alpha)};
                ++covered;
            }
            ++checked;
            if (colourDistance(canvas.at(px, py), want) > 24) ++wrong;
        }
    }
    ASSERT_GT(covered, 500) << "the sprite should cover part of the frame";
    if (wrong * 200 > checked) {
        const std::string file = ::testing::TempDir() + c.name + ".png";
        canvas.save(file);
        FAIL() << wrong << " of " << checked << " pixels differ from the reference; see " << file;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RenderFixture, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- placeholders for broken images ------------------------------------

class Placeholder : public ::testing::Test {
protected:
    void SetUp() override { dir_ = useAsAssetFolder(folder_); }
    void TearDown() override { engine::drainAutoreleasePool(); }

    // Draws one sprite of `file` at (200, 200), unscaled, twice.
    void drawSprite(const std::string& file, Canvas& canvas) {
        engine::Scene* scene = engine::Scene::create();
        engine::NodePtr keep = scene->shared_from_this();
        engine::Sprite* s = engine::Sprite::create(file);
        ASSERT_NE(s, nullptr);
        s->setPosition(200, 200);
        scene->addChild(s);
        engine::FrameInfo frame;
        frame.scene = scene;
        canvas.renderer().drawFrame(frame);
        canvas.renderer().drawFrame(frame);
    }
    TempFolder folder_;
    std::string dir_;
};

TEST_F(Placeholder, MissingImageIsAGreyBoxOfThePlaceholderSizeWithOneLogLine) {
    LogCapture logs;
    Canvas canvas;
    drawSprite("no_such_picture.png", canvas);
    // 64 x 64 around (200, 200): pixels 168..231 across, rows 536..599 down.
    const Rgb face = canvas.at(200, 568), border = canvas.at(168, 568);
    EXPECT_LE(colourDistance(face, {205, 205, 205}), 6);
    EXPECT_LE(colourDistance(border, {120, 120, 120}), 6);
    EXPECT_LE(colourDistance(canvas.at(165, 568), {0, 0, 0}), 6) << "nothing outside the box";
    EXPECT_EQ(logs.count("no_such_picture.png"), 1);
}

TEST_F(Placeholder, UndecodableImageKeepsItsHeaderSizeWithOneLogLine) {
    // A real PNG cut after its header: the size reads, the pixels do not.
    writeSolidPng(dir_ + "/whole.png", 100, 80, {10, 200, 10});
    std::ifstream in(dir_ + "/whole.png", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(dir_ + "/cut.png", std::ios::binary) << bytes.substr(0, 40);
    LogCapture logs;
    Canvas canvas;
    drawSprite("cut.png", canvas);
    // 100 x 80 around (200, 200): x 150..249, rows 528..607.
    EXPECT_LE(colourDistance(canvas.at(200, 568), {205, 205, 205}), 6);
    EXPECT_LE(colourDistance(canvas.at(245, 568), {205, 205, 205}), 6);
    EXPECT_LE(colourDistance(canvas.at(150, 568), {120, 120, 120}), 6);
    EXPECT_EQ(logs.count("cut.png"), 1);
}

}  // namespace
