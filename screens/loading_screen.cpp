// screens/loading_screen.cpp - the ten-second animated title.
#include "screens/loading_screen.h"

#include <string>
#include <vector>

#include "app/scene_helpers.h"
#include "screens/main_screen.h"

namespace sc = scene_conventions;
namespace act = engine::act;

namespace {

// A cloud drifts from `start` to `end` in 12 s, then jumps back hidden.
struct Cloud {
    const char* file;
    engine::Vec2 start, end;
};
constexpr Cloud kClouds[] = {
    {"Cloud-1.png", {1333.3334f, 510.0f}, {-266.6667f, 510.0f}},
    {"Cloud-2.png", {-512.0f, 622.5f}, {1133.3334f, 622.5f}},
    {"Cloud-3.png", {1333.3334f, 712.5f}, {-266.6667f, 712.5f}},
};

// A tree sways about its foot: to `angle`, then to -`angle`, 1 s each.
struct Tree {
    const char* file;
    engine::Vec2 position;
    float angle;
};
constexpr Tree kTrees[] = {
    {"Tree-1.png", {336.2881f, 81.3739f}, -2.0f},
    {"Tree-2.png", {529.3043f, 101.5907f}, 2.0f},
    {"Tree-3.png", {705.0158f, 100.0931f}, -2.0f},
};

// A bird flies from its start to `end`, then restarts from `restart`.
struct Bird {
    engine::Vec2 start, end;
    double seconds;
    engine::Vec2 restart;
};
constexpr Bird kBirds[] = {
    {{-40.0f, 488.0791f}, {1026.6667f, 705.0f}, 5.0, {-280.0f, 487.5f}},
    {{-160.0f, 525.5791f}, {1026.6667f, 555.0f}, 5.5, {-40.0f, 487.5f}},
    {{-280.0f, 375.5791f}, {1026.6667f, 630.0f}, 6.0, {-160.0f, 487.5f}},
};

// "prefix1.png" .. "prefixN.png".
std::vector<std::string> frames(const char* prefix, int count) {
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i) names.push_back(prefix + std::to_string(i) + ".png");
    return names;
}

// Moves to `to` in `seconds`, hides, jumps to `back` in 0.1 s, shows; for ever.
engine::ActionPtr loopAcross(double seconds, engine::Vec2 to, engine::Vec2 back) {
    return act::repeatForever(
        act::seq(act::moveTo(seconds, to), act::hide(), act::moveTo(0.1, back), act::show()));
}

// Turns to `a` then to `b`, 1 s each; for ever.
engine::ActionPtr swing(float a, float b) {
    return act::repeatForever(act::seq(act::rotateTo(1.0, a), act::rotateTo(1.0, b)));
}

}  // namespace

engine::Scene* Loading_Screen::createScene() {
    return sc::createSceneWith<Loading_Screen>("Loading_Screen");
}

Loading_Screen* Loading_Screen::create() {
    return engine::createNode<Loading_Screen>();
}

bool Loading_Screen::init() {
    if (!engine::Layer::init()) return false;
    setAnchorPoint({0.5f, 1.0f});
    engine::EventDispatcher::instance().setEnabled(true);
    setKeyboardEnabled(true);

    win_size = engine::Director::instance().winSize();
    const float sx = win_size.width / 1024.0f;
    const float sy = win_size.height / 768.0f;
    auto add = [this, sx, sy](const std::string& file, engine::Vec2 position) {
        engine::Sprite* sprite = engine::Sprite::create(file);
        sprite->setPosition(position);
        sprite->setScale(sx, sy);
        addChild(sprite, 0);
        return sprite;
    };

    add("Loading_Background.png", {512.0f, 384.0f});
    for (const Cloud& c : kClouds)
        add(c.file, c.start)->runAction(loopAcross(12.0f, c.end, c.start));
    for (const Tree& t : kTrees) {
        engine::Sprite* tree = add(t.file, t.position);
        tree->setAnchorPoint({0.5f, 0.0f});
        tree->runAction(swing(t.angle, -t.angle));
    }
    for (const Bird& b : kBirds) {
        engine::Sprite* bird = add("Bird-1.png", b.start);
        bird->runAction(loopAcross(b.seconds, b.end, b.restart));
        bird->runAction(act::repeatForever(act::animate(frames("Bird-", 5), 0.2)));
    }

    engine::Sprite* title = add("Loding_Salon_Title.png", {512.0f, 1125.0f});
    title->runAction(act::seq(act::delay(2.0), act::moveTo(2.0, {512.0f, 600.0f})));
    title->runAction(swing(5.0f, -5.0f));

    engine::Sprite* indicator = add("Loading-1.png", {512.0f, 360.0f});
    indicator->setScale(0.0f, 0.0f);
    indicator->runAction(act::seq(act::delay(3.0), act::scaleTo(3.0, 1.0f)));
    indicator->runAction(act::repeatForever(act::animate(frames("Loading-", 4), 0.5)));

    engine::Sprite* boy = add("boy1.png", {1066.6667f, 131.6645f});
    boy->runAction(act::moveTo(2.0, {856.7665f, 172.9145f}));
    boy->runAction(act::repeatForever(act::animate(frames("boy", 10), 0.5)));

    engine::Sprite* girl = add("girl1.png", {-266.6667f, 131.6645f});
    girl->runAction(act::seq(act::delay(2.0), act::moveTo(2.0, {180.5526f, 172.9145f})));
    girl->runAction(act::repeatForever(act::animate(frames("girl", 10), 0.5)));

    scheduleOnce(
        "Replace_scene", [this](float dt) { Replace_scene(dt); }, 10.0);
    sc::registerTouchHandlers(this);

    // The keyboard and dispatch switches are already on; a second, idle
    // keyboard listener is bound to the layer as well.
    setKeyboardEnabled(true);
    engine::EventDispatcher::instance().setEnabled(true);
    engine::KeyboardListener idle;
    idle.onKeyReleased = [](engine::KeyCode) {};
    engine::EventDispatcher::instance().addKeyboardListener(this, std::move(idle));

    startScaleIn(2.0);  // the scale-in, 2 s after creation
    return true;
}

void Loading_Screen::Replace_scene(float /*dt*/) {
    sc::replaceWithFade(Main_Screen::createScene());
}

// Back logs and asks the host for its exit dialog.
void Loading_Screen::onKeyReleased(engine::KeyCode code) {
    if (!sc::isBackKey(code)) return;
    engine::log("You pressed back button");
    AdmobHelper::exitDialog();
}

// Touches are converted and dropped; the screen has no touch lock.
bool Loading_Screen::onTouchBegan(const engine::Touch& touch) {
    engine::Director::instance().convertToGL(touch.locationInView());
    return true;
}

void Loading_Screen::onTouchMoved(const engine::Touch& touch) {
    engine::Director::instance().convertToGL(touch.locationInView());
}

// An ended touch logs its position in GL coordinates.
void Loading_Screen::onTouchEnded(const engine::Touch& touch) {
    engine::Vec2 gl = engine::Director::instance().convertToGL(touch.locationInView());
    engine::log("x= %f  y = %f", gl.x, gl.y);
}
