// Playing a script one frame at a time against a platform.
#include "engine/script/runner.h"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <utility>

#include "engine/core/scene.h"
#include "engine/director/director.h"
#include "engine/platform/keys.h"
#include "engine/trace/dump.h"

namespace engine::script {

namespace {

// Frames a wait of `seconds` takes on a fixed clock, rounded up (a hair of
// slack absorbs decimal noise such as 0.1 * 60 = 6.000000000000001).
long framesFor(double seconds, int framesPerSecond) {
    // For example, 0.11 s at 60 frames per second is 6.6 and gives 7 frames; 0 s gives 0, so no
    // frame passes.
    return static_cast<long>(std::ceil(seconds * framesPerSecond - 1e-9));
}

// The first node under `node`, depth first in drawing order, that is shown
// (it and every ancestor visible) and shows `image`.
const Node* shownImage(const Node& node, const std::string& image) {
    // A hidden node ends the search of its whole subtree, which is how every ancestor of a match
    // is known to be visible.
    if (!node.isVisible()) return nullptr;
    // The node is tested before its children, so a parent wins over a descendant showing the same
    // image.
    if (node.imageFile() == image) return &node;
    for (const auto& child : node.children())
        if (const Node* found = shownImage(*child, image)) return found;
    return nullptr;
}

}  // namespace

Runner::Runner(const Script& script, Platform& platform) : script_(script), platform_(platform) {
    assert(!script.error && "Runner: the script has a parse error");
}

// Without a deadline this is false. With a deadline of 2.5, a clock at 2.4999999995 already counts
// as there.
bool Runner::waiting() const {
    // A little slack so that float sums of frame times do not add a frame.
    return waitUntil_ && platform_.now() + 1e-9 < *waitUntil_;
}

// Loops through commands that need no frame and returns as soon as one does, so several touches or
// keys can run before a single frame. Once the script has ended, further calls keep returning
// false.
bool Runner::beforeFrame() {
    for (;;) {
        // A waiting shot holds back the commands after it until afterDraw() takes it; without that
        // call this would return true forever.
        if (pendingShot_) return true;
        if (framesLeft_ > 0) {
            // Counted down before the frame runs: `frames 3` returns true three times and the
            // fourth call moves on, while `frames 0` falls straight through.
            --framesLeft_;
            return true;
        }
        if (waiting()) return true;
        waitUntil_.reset();
        if (next_ >= script_.commands.size()) return false;
        run(script_.commands[next_++]);
    }
}

void Runner::afterDraw() {
    if (!pendingShot_) return;
    const Command shot = std::move(*pendingShot_);
    // Moving the command out leaves the optional engaged, so it must be reset or beforeFrame()
    // would never get past the shot.
    pendingShot_.reset();
    shoot(shot);
}

void Runner::run(const Command& c) {
    switch (c.kind) {
        case Command::Kind::Wait:
            // On a fixed clock 0.5 s at 60 frames per second becomes 30 frames. Otherwise the
            // deadline counts from the moment this command runs, so an earlier wait's overshoot is
            // not made up.
            if (const int fps = platform_.fixedFramesPerSecond(); fps > 0)
                framesLeft_ = framesFor(c.seconds, fps);
            else
                waitUntil_ = platform_.now() + c.seconds;
            break;
        case Command::Kind::Frames:
            framesLeft_ = c.frames;
            break;
        case Command::Kind::Tap:
            // Both halves of the tap are fed in before the runner lets another frame run.
            platform_.touchDown({c.x, c.y});
            platform_.touchUp({c.x, c.y});
            break;
        case Command::Kind::Down:
            platform_.touchDown({c.x, c.y});
            break;
        case Command::Kind::Move:
            platform_.touchMove({c.x, c.y});
            break;
        case Command::Kind::Up:
            platform_.touchUp({c.x, c.y});
            break;
        case Command::Kind::Cancel:
            platform_.cancelTouch();
            break;
        case Command::Kind::Key:
            // The parser let only known names through.
            if (const std::optional<NamedKey> key = keyForName(c.arg)) {
                // Tested first because the full-screen key carries KeyCode::None as its code.
                if (key->fullScreen)
                    platform_.toggleFullScreen();
                else
                    platform_.pressKey(key->code);
            }
            break;
        case Command::Kind::Background:
            platform_.enterBackground();
            break;
        case Command::Kind::Foreground:
            platform_.enterForeground();
            break;
        case Command::Kind::Dump:
            emitDump();
            break;
        case Command::Kind::TapImage:
            // With no running scene or no visible match nothing is touched, and the script goes
            // on.
            if (const Scene* scene = Director::instance().runningScene()) {
                if (const Node* node = shownImage(*scene, c.arg)) {
                    const Rect box = node->worldBoundingBox();
                    // The centre in world coordinates: a box at (100, 40) sized 60 by 20 is tapped
                    // at (130, 50).
                    const Vec2 middle{box.origin.x + box.size.width * 0.5f,
                                      box.origin.y + box.size.height * 0.5f};
                    platform_.touchDown(middle);
                    platform_.touchUp(middle);
                }
            }
            break;
        case Command::Kind::Shot:
            if (platform_.shotWaitsForFrame())
                pendingShot_ = c;
            else
                shoot(c);
            break;
    }
}

void Runner::shoot(const Command& c) {
    switch (platform_.shot(c.arg)) {
        case ShotResult::Written:
            break;
        case ShotResult::Failed:
            std::fprintf(stderr, "line %d: shot %s failed\n", c.line, c.arg.c_str());
            // Never set back to true, so one failed shot marks the whole run even if later ones
            // succeed.
            shotsOk_ = false;
            break;
        case ShotResult::NoRenderer:
            std::fprintf(stderr, "line %d: shot %s: no renderer in this build\n", c.line,
                         c.arg.c_str());
            shotsOk_ = false;
            break;
    }
}

}  // namespace engine::script
