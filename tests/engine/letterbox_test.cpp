// The letterbox: where the 4:3 design is drawn on surfaces of every shape and
// pixel density, and where a finger (a fraction of the surface) or a mouse
// (surface points) lands in the design. The boxes are worked out by hand; a
// pointer is put where the test itself says a design point is drawn and
// must land on that point; the bars take no press.
#include "engine/view/letterbox.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <optional>
#include <ostream>
#include <string>

// A namespace of its own: the folder's tests build as one source.
namespace letterbox_test {

using engine::Letterbox;
using engine::PixelBox;
using engine::Size;
using engine::Vec2;

constexpr Size kDesign{1024, 768};

struct Shape {
    const char* name;
    float w, h;    // points (CSS pixels, window points)
    int ratio;     // device pixels per point
    PixelBox box;  // the design's box in device pixels, worked out by hand
};

void PrintTo(const Shape& s, std::ostream* os) {
    *os << s.name << " at " << s.ratio << "x";
}

// fit = min(pixels / design) per axis; the box is the design times fit,
// rounded, centred with the odd pixel to the right / bottom.
const Shape kShapes[] = {
    {"4:3 1024x768", 1024, 768, 1, {0, 0, 1024, 768}},
    {"4:3 1024x768", 1024, 768, 2, {0, 0, 2048, 1536}},
    {"16:10 1280x800", 1280, 800, 1, {106, 0, 1067, 800}},   // 1066.67 rounds up
    {"16:10 1280x800", 1280, 800, 2, {213, 0, 2133, 1600}},  // bars of 106.5 points
    {"16:10 1280x800", 1280, 800, 3, {320, 0, 3200, 2400}},
    {"tablet 1180x820", 1180, 820, 1, {43, 0, 1093, 820}},
    {"tablet 1180x820", 1180, 820, 2, {86, 0, 2187, 1640}},
    {"20:9 844x390", 844, 390, 1, {162, 0, 520, 390}},
    {"20:9 844x390", 844, 390, 3, {486, 0, 1560, 1170}},
    {"portrait 390x844", 390, 844, 1, {0, 275, 390, 293}},  // 292.5 rounds up
    {"portrait 390x844", 390, 844, 2, {0, 551, 780, 585}},
    {"portrait 390x844", 390, 844, 3, {0, 827, 1170, 878}},  // 877.5 rounds up
};

class LetterboxShapes : public ::testing::TestWithParam<Shape> {
protected:
    Letterbox box() const {
        const Shape& s = GetParam();
        return Letterbox(kDesign, {s.w, s.h},
                         {s.w * static_cast<float>(s.ratio), s.h * static_cast<float>(s.ratio)});
    }
    // Where the test says design point `d` is drawn, in points.
    Vec2 drawnAt(Vec2 d) const {
        const Shape& s = GetParam();
        const PixelBox& b = s.box;
        const double bx = b.x, by = b.y, bw = b.w, bh = b.h;
        const double px = bx + d.x * bw / kDesign.width;
        const double py = by + (kDesign.height - d.y) * bh / kDesign.height;
        return {static_cast<float>(px / s.ratio), static_cast<float>(py / s.ratio)};
    }
};

TEST_P(LetterboxShapes, TheBoxIsTheLargestCentredFourByThreeBoxInWholePixels) {
    const Shape& s = GetParam();
    EXPECT_EQ(box().pixelBox(), s.box);
    const engine::Rect points = box().pointBox();
    EXPECT_FLOAT_EQ(points.origin.x, static_cast<float>(s.box.x) / s.ratio);
    EXPECT_FLOAT_EQ(points.size.height, static_cast<float>(s.box.h) / s.ratio);
}

// Design points: the middle, the point a tablet's tap went astray at, the
// gear's place in the top left, and the four corner pixels of the box.
// A mouse comes in whole points, and at a ratio above 1 a corner pixel's
// point may straddle the bar: the mouse is tried away from the corners.
struct Target {
    const char* what;
    Vec2 design;
    bool corner = false;
};
const Target kTargets[] = {
    {"the middle", {512, 384}},
    {"(200, 600)", {200, 600}},
    {"the gear", {80, 700}},
    {"the top left corner", {0.5f, 767.5f}, true},
    {"the top right corner", {1023.5f, 767.5f}, true},
    {"the bottom left corner", {0.5f, 0.5f}, true},
    {"the bottom right corner", {1023.5f, 0.5f}, true},
};

TEST_P(LetterboxShapes, AFingerAndAMouseLandOnTheDesignPointDrawnUnderThem) {
    const Shape& s = GetParam();
    const Letterbox lb = box();
    // A design point is at most this far (in design points) from one pixel.
    const float pixel = kDesign.width / static_cast<float>(s.box.w);
    for (const Target& t : kTargets) {
        const Vec2 at = drawnAt(t.design);
        // A finger: its fraction of the surface, as touch screens give it.
        const std::optional<Vec2> finger = lb.pressAt(lb.pointAtFraction({at.x / s.w, at.y / s.h}));
        ASSERT_TRUE(finger) << t.what << " is in a bar";
        const Vec2 fd = lb.toDesign(*finger);
        EXPECT_NEAR(fd.x, t.design.x, 0.01f) << "finger on " << t.what;
        EXPECT_NEAR(fd.y, t.design.y, 0.01f) << "finger on " << t.what;
        // And where a driver presses a design point is where it is drawn.
        const Vec2 p = lb.pointOf(t.design);
        EXPECT_NEAR(p.x, at.x, 0.01f) << t.what;
        EXPECT_NEAR(p.y, at.y, 0.01f) << t.what;
        if (t.corner) continue;
        // A mouse: the whole point it is on (a point holds `ratio` pixels).
        const std::optional<Vec2> mouse = lb.pressAt({std::floor(at.x), std::floor(at.y)});
        ASSERT_TRUE(mouse) << "mouse on " << t.what << " is in a bar";
        const Vec2 md = lb.toDesign(*mouse);
        EXPECT_NEAR(md.x, t.design.x, pixel * s.ratio + 0.01f) << "mouse on " << t.what;
        EXPECT_NEAR(md.y, t.design.y, pixel * s.ratio + 0.01f) << "mouse on " << t.what;
    }
}

TEST_P(LetterboxShapes, TheBarsAndOffTheSurfaceTakeNoPress) {
    const Shape& s = GetParam();
    const Letterbox lb = box();
    const engine::Rect b = lb.pointBox();
    // Just past each edge of the box (a bar, or off the surface where the
    // box touches the edge), and the middle of each bar there is.
    const Vec2 outside[] = {
        {b.minX() - 0.25f, b.midY()}, {b.maxX() + 0.01f, b.midY()},
        {b.midX(), b.minY() - 0.25f}, {b.midX(), b.maxY() + 0.01f},
        {b.minX() / 2, b.midY()},     {(b.maxX() + s.w) / 2, b.midY()},
        {b.midX(), b.minY() / 2},     {b.midX(), (b.maxY() + s.h) / 2},
    };
    for (const Vec2& p : outside) {
        const bool inBar = p.x >= 0 && p.x < s.w && p.y >= 0 && p.y < s.h;
        if (inBar && b.containsPoint(p)) continue;  // no bar on that side
        EXPECT_FALSE(lb.pressAt(p)) << "a press at (" << p.x << ", " << p.y << ") landed";
        EXPECT_FALSE(lb.pressAt(lb.pointAtFraction({p.x / s.w, p.y / s.h})))
            << "a finger at (" << p.x << ", " << p.y << ") landed";
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, LetterboxShapes, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<Shape>& info) {
                             std::string n = std::string(info.param.name) + "_x" +
                                             std::to_string(info.param.ratio);
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

// The fault a tablet met: the finger's fraction taken of the whole window
// and the bar taken away once more. A tap at (200, 600) drawn on 1280 x 800
// must arrive there, not at (139, 600); on the phone not at (4, 601).
TEST(Letterbox, AFingerIsNotShiftedByTheBarTwice) {
    struct Case {
        Size window;
        Vec2 wrong;  // where the doubled offset put it
    };
    const Case cases[] = {{{1280, 800}, {139, 600}},
                          {{1180, 820}, {175, 600}},
                          {{844, 390}, {4, 601}},
                          {{390, 844}, {200, 1006}}};
    for (const Case& c : cases) {
        const Letterbox lb(kDesign, c.window, c.window);
        const Vec2 at = lb.pointOf({200, 600});
        const std::optional<Vec2> view =
            lb.pressAt(lb.pointAtFraction({at.x / c.window.width, at.y / c.window.height}));
        ASSERT_TRUE(view);
        const Vec2 d = lb.toDesign(*view);
        EXPECT_NEAR(d.x, 200, 0.01f) << c.window.width << "x" << c.window.height;
        EXPECT_NEAR(d.y, 600, 0.01f) << c.window.width << "x" << c.window.height;
        EXPECT_GT(std::abs(d.x - c.wrong.x) + std::abs(d.y - c.wrong.y), 20.0f);
    }
}

// A pointer already down that slides into a bar keeps its place outside
// the box (a press that slides off a button presses nothing).
TEST(Letterbox, APointerThatSlidesIntoABarStaysOutsideTheBox) {
    const Letterbox lb(kDesign, {1280, 800}, {1280, 800});
    const Vec2 view = lb.viewAt({20, 400});
    EXPECT_LT(view.x, 0);
    EXPECT_LT(lb.toDesign(view).x, 0);
}

TEST(Letterbox, SizesThatAreNotPositiveTakeNoPressAndDivideByNothing) {
    const Size sizes[][3] = {{kDesign, {0, 0}, {0, 0}},
                             {kDesign, {800, 600}, {0, 600}},
                             {{0, 768}, {800, 600}, {800, 600}},
                             {kDesign, {-5, 600}, {800, 600}}};
    for (const auto& s : sizes) {
        const Letterbox lb(s[0], s[1], s[2]);
        EXPECT_FALSE(lb.pressAt({1, 1}));
        const Vec2 d = lb.toDesign({1, 1});
        EXPECT_TRUE(std::isfinite(d.x) && std::isfinite(d.y));
        EXPECT_GE(lb.pixelBox().w, 0);
    }
}

// A screen's stated size -> millimetres per design point, the design being
// letterboxed on it: the phone and tablet the large targets are laid out
// for, a 4:3 screen, portrait, and sizes that say nothing.
TEST(ScreenSize, MillimetresPerDesignPointFollowTheLetterboxedAxis) {
    struct Case {
        const char* what;
        engine::ScreenSize screen;
        Size surface;      // points
        float mmPerPoint;  // 0: unknown
    };
    const Case cases[] = {
        // 6.1" at 20:9: 63.6 mm high, and the design's height fills it.
        {"phone by diagonal", {6.1f, {}}, {2000, 900}, 63.58f / 768},
        {"phone by mm", {0, {141.3f, 63.5f}}, {844, 390}, 63.5f / 768},
        // 10.1" at 16:10: 136 mm high.
        {"tablet", {10.1f, {}}, {1280, 800}, 136.0f / 768},
        // A 4:3 screen: both axes agree.
        {"four by three", {0, {200, 150}}, {1024, 768}, 200.0f / 1024},
        // Held upright the width bounds the design.
        {"portrait", {0, {63.5f, 141.3f}}, {390, 844}, 63.5f / 1024},
        // Millimetres win over a diagonal.
        {"both given", {30.0f, {141.3f, 63.5f}}, {844, 390}, 63.5f / 768},
        {"unknown", {}, {844, 390}, 0},
        {"empty surface", {6.1f, {}}, {0, 0}, 0},
        {"negative size", {0, {-1, 63.5f}}, {844, 390}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(engine::millimetresPerPoint(kDesign, c.screen.on(c.surface)), c.mmPerPoint,
                    1e-4);
    }
    EXPECT_EQ(engine::millimetresPerPoint({0, 0}, {100, 100}), 0.0f);
}

}  // namespace letterbox_test
