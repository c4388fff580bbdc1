// The parents' picture, laid out from the record.
#include "screens/progress_picture.h"

#include <algorithm>
#include <string>

#include "engine/nodes/label.h"
#include "engine/render/render_list.h"

namespace progress_picture {
namespace {

using engine::Color3B;
using engine::Size;
using engine::Vec2;

constexpr const char* kFont = "Bobbleboddy.ttf";
constexpr Color3B kInk{50, 50, 60};
constexpr Color3B kEmptyTile{228, 228, 232};
constexpr Color3B kBar{120, 160, 210};
constexpr Color3B kTodayBar{40, 90, 170};
constexpr Color3B kBackground{250, 248, 240};
// Tiles in a row at most: the letters and words take two rows of 13.
constexpr int kTilesPerRow = 13;
// Bars reach the top at this many minutes, or at the most played day.
constexpr int kMinutesScale = 30;

const char* title(learning::Activity activity) {
    switch (activity) {
        case learning::Activity::Letters:
            return "Letters";
        case learning::Activity::Numbers:
            return "Numbers";
        case learning::Activity::Words:
            return "Words";
        case learning::Activity::Colours:
            return "Colours";
        case learning::Activity::Counts:
            return "Counting";
    }
    return "";
}

// A to Z for the alphabet quizzes, 1 to 10 for the others.
std::string itemLabel(learning::Activity activity, int item) {
    // The index wraps after Z, so item 1 gives "B" and item 27 gives "B" again.
    if (activity == learning::Activity::Letters || activity == learning::Activity::Words)
        return std::string(1, static_cast<char>('A' + item % 26));
    return std::to_string(item + 1);
}

// Rows needed, rounded up: 26 items give (26 + 12) / 13 = 2 and 10 items give 1. A quiz without
// items still takes one row, which leaves room for its name.
int rowsOf(const learning::ActivityProgress& one) {
    const int n = static_cast<int>(one.items.size());
    return std::max(1, (n + kTilesPerRow - 1) / kTilesPerRow);
}

// Adds the text at z-order 2, above the fills and bars at 1. Callers ignore the result, so a label
// that cannot be made only leaves its text out.
engine::Label* label(engine::Node* parent, const std::string& text, float fontSize, Vec2 at,
                     Vec2 anchor = {0.5f, 0.5f}) {
    engine::Label* l = engine::Label::createWithTTF(text, kFont, fontSize);
    if (!l) return nullptr;
    l->setAnchorPoint(anchor);
    l->setColor(kInk);
    l->setPosition(at);
    parent->addChild(l, 2);
    return l;
}

// One item's tile: the empty tile, its fill rising from the bottom, its label.
engine::Node* tile(const learning::Item& item, const std::string& text, float side) {
    const learning::Known known = learning::known(item);
    Box* back = Box::create({side, side}, kEmptyTile);
    if (!back) return nullptr;
    const float fill = fillOf(known);
    // An item never asked gets no fill box at all. Otherwise the fill keeps the tile's full width
    // and, never being positioned, stays at the tile's origin: a tile of side 30 at Learning gets
    // a fill 20 high.
    if (fill > 0.0f) {
        if (Box* level = Box::create({side, side * fill}, colourOf(known)))
            back->addChild(level, 1);
    }
    label(back, text, side * 0.5f, {side / 2.0f, side / 2.0f});
    return back;
}

}  // namespace

Box* Box::create(Size size, Color3B colour) {
    Box* box = engine::createNode<Box>();
    if (!box) return nullptr;
    box->setContentSize(size);
    box->setColor(colour);
    return box;
}

void Box::draw(engine::RenderList& out, const engine::Affine& world, float alpha) const {
    // The key names no image; the quad takes its size from the content size and its look from the
    // colour and alpha alone.
    out.add(engine::TextureKey{engine::TextureKey::Kind::Solid, {}, {}, 0.0f},
            engine::makeQuad(world, contentSize(), engine::tintColor(color(), alpha)));
}

float fillOf(learning::Known known) {
    switch (known) {
        case learning::Known::NotYet:
            return 0.0f;
        case learning::Known::Missed:
            return 1.0f / 3.0f;
        case learning::Known::Learning:
            return 2.0f / 3.0f;
        case learning::Known::Known:
            return 1.0f;
    }
    return 0.0f;
}

Color3B colourOf(learning::Known known) {
    switch (known) {
        case learning::Known::NotYet:
            return kEmptyTile;
        case learning::Known::Missed:
            return {230, 100, 70};
        case learning::Known::Learning:
            return {240, 190, 50};
        case learning::Known::Known:
            return {70, 170, 90};
    }
    return kEmptyTile;
}

// Works from the top down: the tile grid first, then the bar chart in the bottom 26 % of the
// height. Only a failed background gives null; a tile, bar or label that fails is skipped.
engine::Node* create(Size size, const std::vector<learning::ActivityProgress>& record,
                     const std::array<int, learning::kDaysKept>& minutes) {
    Box* picture = Box::create(size, kBackground);
    // An empty or negative size returns the bare background, before any layout is computed from
    // it.
    if (!picture || size.width <= 0.0f || size.height <= 0.0f) return picture;
    const float margin = size.width * 0.02f;
    const float nameWidth = size.width * 0.18f;
    const float gridLeft = margin + nameWidth;
    // At 1000 x 600 the margin is 20, the grid starts at 200 and is 780 wide, and the chart is 156
    // high.
    const float gridWidth = size.width - gridLeft - margin;
    const float chartHeight = size.height * 0.26f;

    // The tiles: the rows of every quiz share the room above the chart.
    int rows = 0;
    for (const learning::ActivityProgress& one : record) rows += rowsOf(one);
    const float gridTop = size.height - margin;
    const float gridBottom = chartHeight + margin;
    // An empty record gives height 0 instead of a division by zero; the bars are still laid out.
    const float rowHeight = rows > 0 ? (gridTop - gridBottom) / static_cast<float>(rows) : 0.0f;
    // Tiles are square, so the tighter of height and width sets the step. At 1000 x 600 with seven
    // rows that is min(57.7, 60) = 57.7; the side takes 88 % of it and the rest is the gap.
    const float step = std::min(rowHeight, gridWidth / kTilesPerRow);
    const float side = step * 0.88f;
    float rowTop = gridTop;
    for (const learning::ActivityProgress& one : record) {
        const auto own = static_cast<float>(rowsOf(one));
        label(picture, title(one.activity), std::min(side * 0.45f, nameWidth * 0.2f),
              {margin, rowTop - own * rowHeight / 2.0f}, {0.0f, 0.5f});
        for (int i = 0; i < static_cast<int>(one.items.size()); ++i) {
            engine::Node* t =
                tile(one.items[static_cast<std::size_t>(i)], itemLabel(one.activity, i), side);
            // Positions come from i, so a skipped tile leaves a hole and the others keep their
            // places.
            if (!t) continue;
            const int whole = i / kTilesPerRow;  // the row of the tile, from the top
            const auto row = static_cast<float>(whole);
            const auto column = static_cast<float>(i % kTilesPerRow);
            // Tile 15 is in row 1, column 2. Its origin is the bottom edge, hence row + 1 heights
            // below rowTop, plus half the spare height to centre it in the row.
            t->setPosition(gridLeft + column * step,
                           rowTop - (row + 1) * rowHeight + (rowHeight - side) / 2.0f);
            // Tags stay distinct while a quiz has at most 100 items and activity values stay below
            // 10; a value of 10 would reach kDayTag.
            t->setTag(kTileTag + static_cast<int>(one.activity) * 100 + i);
            picture->addChild(t, 1);
        }
        // Must use the same row count as the sum above, so that the last quiz ends at gridBottom.
        rowTop -= own * rowHeight;
    }

    // The days: one bar each, oldest on the left.
    const int most = *std::max_element(minutes.begin(), minutes.end());
    // Never below 30, so it is a valid divisor. If the longest day is 20 minutes, a 15-minute bar
    // fills half the room; if it is 60, a quarter.
    const float scale = static_cast<float>(std::max(kMinutesScale, most));
    const float dayStep = gridWidth / learning::kDaysKept;
    // The strip of 0.6 sides kept free on top holds the number above the tallest bar, centred 0.3
    // sides over it.
    const float barRoom = chartHeight - margin - side * 0.6f;
    const float barBottom = margin;
    label(picture, "Minutes", std::min(side * 0.45f, nameWidth * 0.2f),
          {margin, barBottom + barRoom / 2.0f}, {0.0f, 0.5f});
    for (int d = 0; d < learning::kDaysKept; ++d) {
        const int m = std::max(0, minutes[static_cast<std::size_t>(d)]);
        // A day without play still gets a bar one point high, so its place stays visible.
        const float height = std::max(1.0f, barRoom * static_cast<float>(m) / scale);
        const bool today = d == learning::kDaysKept - 1;
        Box* bar = Box::create({dayStep * 0.7f, height}, today ? kTodayBar : kBar);
        if (!bar) continue;
        // The bar takes 70 % of its day's width, with 15 % free on either side.
        const float x = gridLeft + static_cast<float>(d) * dayStep + dayStep * 0.15f;
        bar->setPosition(x, barBottom);
        bar->setTag(kDayTag + d);
        picture->addChild(bar, 1);
        if (m > 0)
            label(picture, std::to_string(m), side * 0.4f,
                  {x + dayStep * 0.35f, barBottom + height + side * 0.3f});
    }
    return picture;
}

// Reads the record once per call; a picture already made does not follow later changes, so build a
// new one to refresh it.
engine::Node* createFromRecord(Size size) {
    return create(size, learning::progress(), learning::minutesByDay());
}

}  // namespace progress_picture
