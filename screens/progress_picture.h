// screens/progress_picture.h - the parents' picture of what the child knows
// and how long they played, as a node tree for the parents' corner.
//
// For each quiz a row (or two) of tiles, one per item, each labelled with
// its item (A to Z, 1 to 10). How well an item is known shows twice, so that
// it reads without telling colours apart: by the tile's colour and by how
// far its fill rises (never asked: an empty tile; missed: a third; learning:
// two thirds; known: full). Below, one bar per day for the last 14 days,
// its height the minutes played, today's bar darker and each day's minutes
// written above its bar.
//
// The picture is laid out inside `size` (design points), its origin at the
// bottom left; it only shows what it is given and writes nothing.
#pragma once

#include <array>
#include <vector>

#include "app/learning_record.h"
#include "engine/core/node.h"

namespace progress_picture {

// A filled rectangle of its content size in its colour.
class Box : public engine::Node {
public:
    static Box* create(engine::Size size, engine::Color3B colour);
    const char* typeName() const override { return "Box"; }
    void draw(engine::RenderList& out, const engine::Affine& world, float alpha) const override;
};

// How far a tile of `known` is filled (0 to 1).
float fillOf(learning::Known known);
// The colour of a tile's fill of `known`.
engine::Color3B colourOf(learning::Known known);

// Tags of the picture's parts, for whoever looks inside: each tile carries
// kTileTag + activity * 100 + item, each day's bar kDayTag + day (0 is the
// oldest).
inline constexpr int kTileTag = 1000;
inline constexpr int kDayTag = 2000;

// The picture of `record` (learning::progress()) and `minutes`
// (learning::minutesByDay()), or null when a node cannot be made.
engine::Node* create(engine::Size size, const std::vector<learning::ActivityProgress>& record,
                     const std::array<int, learning::kDaysKept>& minutes);
// The same of the stored record now.
engine::Node* createFromRecord(engine::Size size);

}  // namespace progress_picture
