// engine/trace/dump.h - a description of every node of the running scene.
//
// Builds the "dump" event: the running scene's layer class and every node,
// depth first, children in drawing order, with path, type, class, image,
// text, font, font_size, pos, anchor, scale, rotation, opacity, visible, z,
// tag, color, actions, enabled and box (the screen bounding box in design
// space, after every ancestor's transform).
#pragma once

#include <string>

namespace engine {

class Scene;

// The JSON object (one line, without "t") for the dump of `scene`.
std::string dumpSceneJson(const Scene* scene, double t);
// Emits a dump event of the running scene into the trace.
void emitDump();

}  // namespace engine
