// activities/play_area_frame.cpp - the frame every learning activity shares.
#include "activities/play_area_frame.h"

#include <algorithm>
#include <cstdio>

#include "app/scene_helpers.h"
#include "screens/level_screen.h"
#include "screens/setting_playarea.h"

namespace sc = scene_conventions;

namespace {

constexpr const char* kWallpaper = "play_area_Bg.jpg";
constexpr const char* kMonitorFrame = "compurer.png";
constexpr engine::Vec2 kMonitorFramePosition{517.0f, 419.0f};

}  // namespace

bool PlayAreaFrame::init() {
    if (!engine::Layer::init()) return false;
    setAnchorPoint({0.5f, 1.0f});
    Enable_Keyback();
    sc::registerTouchHandlers(this);

    Setting_Playarea* panel = Setting_Playarea::create();
    if (config_.panel_global) *config_.panel_global = panel;
    sc::addPanel(this, panel);

    engine::Vec2 centre;
    background = sc::addBackground(this, kWallpaper, visible_size, centre);
    centre_x = centre.x;
    centre_y = centre.y;
    monitor_frame = createSprite(this, kMonitorFrame, kMonitorFramePosition, 0, 1.0f, 1.0f);

    buildContent();
    create_playarea();
    sc::startScaleIn(this);
    return true;
}

void PlayAreaFrame::Enable_Keyback() {
    sc::registerBackKey(this);
}

// The back key leads to a new level screen through the 1 s fade.
void PlayAreaFrame::onKeyReleased(engine::KeyCode code) {
    if (!sc::isBackKey(code)) return;
    sc::replaceWithFade(Level_screen::createScene());
}

// Stores the point and runs the activity's test while the lock is free.
bool PlayAreaFrame::onTouchBegan(const engine::Touch& touch) {
    touch_point = sc::touchPoint(this, touch);
    if (!isTouchLocked()) onActivityTouch();
    return true;
}

// A moving touch only updates the stored point.
void PlayAreaFrame::onTouchMoved(const engine::Touch& touch) {
    touch_point = sc::touchPoint(this, touch);
}

// An ended touch updates the stored point and logs it.
void PlayAreaFrame::onTouchEnded(const engine::Touch& touch) {
    touch_point = sc::touchPoint(this, touch);
    logEndedTouch(touch_point);
}

// A cancelled touch updates the stored point, like every handler, and is logged.
void PlayAreaFrame::onTouchCancelled(const engine::Touch& touch) {
    touch_point = sc::touchPoint(this, touch);
    sc::logTouchCancelled();
}

// The position of an ended touch in the format the activity chose.
void PlayAreaFrame::logEndedTouch(engine::Vec2 point) {
    if (config_.ended_touch_log == EndedTouchLog::XY) {
        sc::logTouchEnded(point);
    } else {
        engine::log("Vec2(%3.0f,%3.0f)", point.x, point.y);
    }
}

// Scale-in step 1: poll for the factor from the next frame on.
void PlayAreaFrame::delay_5_second(float /*dt*/) {
    sc::delay5Second(this);
}

// Scale-in step 2: ask the host until it knows the factor.
void PlayAreaFrame::getscale_method(float /*dt*/) {
    sc::getscaleMethod(this);
}

// Scale-in step 3: shrink towards the top edge once.
void PlayAreaFrame::view_scale(float /*dt*/) {
    sc::viewScale(this);
}

// Empty hook kept for every activity.
void PlayAreaFrame::create_playarea() {}

// The touch lock is a running action on the wallpaper.
bool PlayAreaFrame::isTouchLocked() const {
    return sc::isTouchLocked(background);
}

// A plain delay on the wallpaper locks the activity's touch test.
void PlayAreaFrame::lockTouches(double seconds) {
    sc::lockTaps(background, seconds);
}

// Pressed image now, the normal one 0.2 s later if the sprite still exists.
void PlayAreaFrame::flashPressedImage(engine::Sprite* sprite, const std::string& pressedImage,
                                      const std::string& normalImage) {
    if (!sprite) return;
    sprite->setImage(pressedImage);
    engine::NodeHandle handle(sprite);
    play_area::runAfter(this, play_area::kPressedFlashSeconds, [handle, normalImage] {
        if (auto* s = static_cast<engine::Sprite*>(handle.get())) s->setImage(normalImage);
    });
}

// A hit is a bounding box, in layer coordinates, that holds the touch point.
void PlayAreaFrame::tapOn(const engine::Node* node) {
    if (!node) return;
    const engine::Rect box = node->boundingBox();
    touch_point = {box.midX(), box.midY()};
    if (!isTouchLocked()) onActivityTouch();
}

bool PlayAreaFrame::isHit(const engine::Node* node) const {
    return node && node->boundingBox().containsPoint(touch_point);
}

namespace play_area {

// Formats a one-number file name such as "Latter_%d.mp3".
std::string numbered(const char* pattern, int n) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, pattern, n);
    return buffer;
}

// Room on either side of the label's centre, between the picture's right
// edge and the screen's right edge, less the margins.
float fittedWordScale(const engine::Node* label, const engine::Node* picture, float scale) {
    if (!label) return scale;
    const float width = label->contentSize().width;
    if (width <= 0.0f) return scale;
    const float cx = label->position().x;
    float left = kMonitorScreen.minX();
    if (picture) {
        left = std::max(left, picture->position().x + picture->contentSize().width * 0.5f);
    }
    const float half = std::min(cx - left - kWordMargin, kMonitorScreen.maxX() - kWordMargin - cx);
    return std::clamp(2.0f * half / width, 0.0f, scale);
}

// For ever: 0.5 s to 0.9, 0.5 s back to 1.0.
engine::ActionPtr pulseForever() {
    return engine::act::repeatForever(
        engine::act::seq(engine::act::scaleTo(0.5, 0.9f), engine::act::scaleTo(0.5, 1.0f)));
}

// A delay followed by a callback, run on `layer` (ends with it).
void runAfter(engine::Node* layer, double seconds, std::function<void()> fn) {
    if (!layer) return;
    layer->runAction(
        engine::act::seq(engine::act::delay(seconds), engine::act::call(std::move(fn))));
}

}  // namespace play_area
