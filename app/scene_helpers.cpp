// app/scene_helpers.cpp - the shared helpers and scene conventions.
#include "app/scene_helpers.h"

#include <cassert>

#include "engine/platform/platform.h"

// True when the host has a parents' corner and the smallest target would measure less than the
// minimum on the real screen. The mm > 0 test matters: a size of 0 would otherwise make the
// product 0 and count as too small.
bool largeTargets() {
    if (!gameHost().hasParentsCorner()) return false;
    const float mm = engine::millimetresPerDesignPoint();
    return mm > 0.0f && mm * kSmallestTargetPoints < kMinTargetMillimetres;
}

// The sprite is already a child of `parent` on return, so callers must not add it again. The
// result is null when there is no parent (after the assert, where asserts are compiled in) or when
// the sprite can't be created, so check it before use.
engine::Sprite* createSprite(engine::Node* parent, const std::string& file, engine::Vec2 position,
                             int z, float scaleX, float scaleY) {
    assert(parent && "createSprite: null parent");
    if (!parent) {
        engine::log("createSprite: no parent for \"%s\"; nothing created", file.c_str());
        return nullptr;
    }
    engine::Sprite* sprite = engine::Sprite::create(file);
    if (!sprite) return nullptr;
    parent->addChild(sprite, z);
    sprite->setPosition(position);
    sprite->setScale(scaleX, scaleY);
    return sprite;
}

void playSound(const std::string& file) {
    engine::AudioEngine::instance().playEffect(file, false, 1.0f, 0.0f, 1.0f);
}

void TapButton() {
    playSound("TapButton.mp3");
}

void TapItem() {
    playSound("TapButton.mp3");
}

// The sound comes first, so it is played even when the particles can't be created. `parent` is
// used without a test and must not be null.
void setParticle(engine::Node* parent, engine::Vec2 position) {
    playSound("particle 1.mp3");
    engine::ParticleSystem* particles = engine::ParticleSystem::create("like.plist");
    if (!particles) return;
    parent->addChild(particles, 1000);
    particles->setPosition(position);
}

namespace scene_conventions {

void registerTouchHandlers(engine::Layer* layer) {
    engine::TouchListener listener;
    // Leaves the touch available to other listeners as well.
    listener.swallowTouches = false;
    // The handlers hold the bare layer pointer, so they must not run after the layer is gone; the
    // listener is registered with that layer for this reason.
    listener.onBegan = [layer](const engine::Touch& t) { return layer->onTouchBegan(t); };
    listener.onMoved = [layer](const engine::Touch& t) { layer->onTouchMoved(t); };
    listener.onEnded = [layer](const engine::Touch& t) { layer->onTouchEnded(t); };
    listener.onCancelled = [layer](const engine::Touch& t) { layer->onTouchCancelled(t); };
    engine::EventDispatcher::instance().addTouchListener(layer, std::move(listener));
}

bool isBackKey(engine::KeyCode code) {
    return code == engine::KeyCode::Back;
}

void replaceWithFade(engine::Scene* scene) {
    engine::Director::instance().replaceScene(scene, engine::TransitionKind::Fade, kFadeSeconds);
}

void logLayerCreationFailed(const char* className) {
    engine::log("%s: the layer could not be created; showing an empty scene", className);
}

}  // namespace scene_conventions

// --- ScalingLayer ---------------------------------------------------------------

namespace sc = scene_conventions;

// Starts a chain: after `delay`, delay_5_second starts getscale_method, which asks for the scale
// until there is one and then starts view_scale. The wait is `delay` seconds, whatever the name of
// the step says.
void ScalingLayer::startScaleIn(double delay) {
    scheduleOnce(
        "delay_5_second", [this](float dt) { delay_5_second(dt); }, delay);
}

void ScalingLayer::delay_5_second(float /*dt*/) {
    schedule(
        "getscale_method", [this](float dt) { getscale_method(dt); }, 0.0);
}

void ScalingLayer::getscale_method(float /*dt*/) {
    // Here 1.0 stands for "no answer yet", so an answer of 1.0 keeps the asking going.
    if (scale_view == 1.0f) {
        AdmobHelper::getScale_View();
        engine::log("continues call= %f", scale_view);
        return;
    }
    unschedule("getscale_method");
    engine::log("not zero call= %f", scale_view);
    schedule(
        "view_scale", [this](float dt) { view_scale(dt); }, 0.0);
}

void ScalingLayer::view_scale(float /*dt*/) {
    if (scaleY() != 1.0f) return;
    engine::Size win = engine::Director::instance().winSize();
    // In a 2048x1536 window with scale_view 0.9 the targets are 2.0 across and 1536 / 768 * 0.9 =
    // 1.8 down; scale_view affects the height only.
    runAction(engine::act::seq(
        engine::act::scaleTo(1.0, win.width / 1024.0f, win.height / 768.0f * scale_view)));
    // Without this the next run could still find scaleY at 1.0 and start a second action.
    unschedule("view_scale");
    engine::log("vantri_VIEW_SCALE= %f", scale_view);
}

// --- SceneLayer -----------------------------------------------------------------

namespace {

// The touch in the layer's own coordinates (from view to GL to the layer).
engine::Vec2 touchPoint(const engine::Layer* layer, const engine::Touch& touch) {
    engine::Vec2 gl = engine::Director::instance().convertToGL(touch.locationInView());
    return layer->convertToNodeSpace(gl);
}

void logTouchCancelled() {
    engine::log("touch cancelled");
}

}  // namespace

bool SceneLayer::initSceneLayer() {
    if (!engine::Layer::init()) return false;
    // The middle of the top edge, with y pointing up.
    setAnchorPoint({0.5f, 1.0f});
    Enable_Keyback();
    sc::registerTouchHandlers(this);
    return true;
}

void SceneLayer::Enable_Keyback() {
    engine::KeyboardListener listener;
    listener.onKeyReleased = [this](engine::KeyCode code) { onKeyReleased(code); };
    engine::EventDispatcher::instance().addKeyboardListener(this, std::move(listener));
}

void SceneLayer::addPanel(engine::Node* panel) {
    if (!panel) {
        engine::log("settings panel could not be created; the scene goes on without it");
        return;
    }
    engine::Size win = engine::Director::instance().winSize();
    // The position is given for a 1024x768 design and stretched to the window: at 2048x1536 it
    // becomes (-40, 1200).
    panel->setPosition(win.width / 1024.0f * -20.0f, win.height / 768.0f * 600.0f);
    addChild(panel, sc::kPanelZ);
}

void SceneLayer::addBackground(const std::string& file) {
    const engine::Size visibleSize = engine::Director::instance().visibleSize();
    background = engine::Sprite::create(file);
    // With no background, isTouchLocked() stays false and lockTouches() does nothing, so the scene
    // still takes taps.
    if (!background) return;
    background->setPosition({visibleSize.width / 2.0f, visibleSize.height / 2.0f});
    background->setScale(1.0f);
    addChild(background, 0);
}

bool SceneLayer::onTouchBegan(const engine::Touch& touch) {
    // Set before onTap(), because isHit() tests this point. A lock holds back only onTap(): the
    // point is still updated and the touch still accepted.
    touch_point = touchPoint(this, touch);
    if (!isTouchLocked()) onTap();
    return true;
}

void SceneLayer::onTouchMoved(const engine::Touch& touch) {
    touch_point = touchPoint(this, touch);
}

void SceneLayer::onTouchEnded(const engine::Touch& touch) {
    touch_point = touchPoint(this, touch);
    logEndedTouch(touch_point);
}

void SceneLayer::onTouchCancelled(const engine::Touch& touch) {
    touch_point = touchPoint(this, touch);
    logTouchCancelled();
}

void SceneLayer::logEndedTouch(engine::Vec2 point) {
    engine::log("X=%3.0f y=%3.0f", point.x, point.y);
}

// touch_point is in this layer's coordinates, so the test suits nodes placed directly on the
// layer. A null node is simply not hit.
bool SceneLayer::isHit(const engine::Node* node) const {
    return node && node->boundingBox().containsPoint(touch_point);
}

// Any action running on the background counts as a lock, so animating the background also blocks
// taps.
bool SceneLayer::isTouchLocked() const {
    return background && background->numberOfRunningActions() > 0;
}

void SceneLayer::lockTouches(double seconds) {
    // The delay does nothing but keep the count of running actions above zero for that long.
    if (background) background->runAction(engine::act::delay(seconds));
}
