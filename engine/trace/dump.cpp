// The "dump" event: every node of the running scene, depth first.
#include "engine/trace/dump.h"

#include <string>

#include "engine/core/scene.h"
#include "engine/director/director.h"
#include "engine/nodes/label.h"
#include "engine/nodes/menu.h"
#include "engine/trace/trace.h"

namespace engine {

namespace {

using trace::numFloat;
using trace::str;

// Gives a two-number JSON array. A value that is not finite becomes null through numFloat(), so
// the line still parses.
std::string pair(float a, float b) {
    return "[" + numFloat(a) + "," + numFloat(b) + "]";
}

// Appends one node's JSON object, then its children's, in drawing order.
void appendNode(const Node& node, const std::string& path, std::string& out) {
    // The last character is '[' only before the first node, because every node object ends in '}'.
    // One flat list thus gets its commas right across all levels of the recursion. `out` must not
    // be empty here.
    if (out.back() != '[') out += ',';
    out += "{\"path\":" + str(path);
    out += ",\"type\":" + str(node.typeName());
    // Class and image are left out when empty, so a reader must treat both keys as optional.
    const std::string cls = node.className();
    if (!cls.empty()) out += ",\"class\":" + str(cls);
    const std::string image = node.imageFile();
    if (!image.empty()) out += ",\"image\":" + str(image);
    if (const auto* label = dynamic_cast<const Label*>(&node)) {
        out += ",\"text\":" + str(label->string());
        out += ",\"font\":" + str(label->fontFile());
        out += ",\"font_size\":" + numFloat(label->fontSize());
    }
    out += ",\"pos\":" + pair(node.position().x, node.position().y);
    out += ",\"anchor\":" + pair(node.anchorPoint().x, node.anchorPoint().y);
    out += ",\"scale\":" + pair(node.scaleX(), node.scaleY());
    out += ",\"rotation\":" + numFloat(node.rotation());
    out += ",\"opacity\":" + std::to_string(node.opacity());
    out += ",\"visible\":" + trace::boolean(node.isVisible());
    out += ",\"z\":" + std::to_string(node.localZOrder());
    out += ",\"tag\":" + std::to_string(node.tag());
    const Color3B c = node.color();
    out += ",\"color\":[" + std::to_string(c.r) + "," + std::to_string(c.g) + "," +
           std::to_string(c.b) + "]";
    out += ",\"actions\":" + std::to_string(node.numberOfRunningActions());
    // The "enabled" key is written just for menus and menu items; other nodes have no such key.
    if (const auto* menu = dynamic_cast<const Menu*>(&node)) {
        out += ",\"enabled\":" + trace::boolean(menu->isEnabled());
    } else if (const auto* item = dynamic_cast<const MenuItem*>(&node)) {
        out += ",\"enabled\":" + trace::boolean(item->isEnabled());
    }
    const Rect box = node.worldBoundingBox();
    out += ",\"box\":[" + numFloat(box.origin.x) + "," + numFloat(box.origin.y) + "," +
           numFloat(box.size.width) + "," + numFloat(box.size.height) + "]}";

    // This node's object is already closed, so children follow it in the same array and only the
    // path tells the tree. Child 2 of node "0" becomes "0.2", and the root's empty path adds no
    // leading dot.
    const auto& children = node.children();
    for (std::size_t i = 0; i < children.size(); ++i) {
        const std::string childPath =
            path.empty() ? std::to_string(i) : path + "." + std::to_string(i);
        appendNode(*children[i], childPath, out);
    }
}

}  // namespace

// The scene itself comes first with the empty path; its children are "0", "1", ...
std::string dumpSceneJson(const Scene* scene, double t) {
    std::string out = "{\"t\":" + trace::num(t) + ",\"ev\":\"dump\"";
    out += ",\"scene\":" + str(scene ? scene->layerClassName() : std::string());
    out += ",\"nodes\":[";
    // A null scene still gives a complete event, with an empty scene name and an empty node list.
    if (scene) appendNode(*scene, "", out);
    out += "]}";
    return out;
}

void emitDump() {
    // Tested first so that the tree is not walked and no text is built while the trace is off.
    if (!trace::enabled()) return;
    trace::emitRaw(dumpSceneJson(Director::instance().runningScene(), trace::clock()));
}

}  // namespace engine
