// app/scene_helpers.h - what every scene of the game shares.
//
// The free helpers createSprite, playSound, TapButton, TapItem and
// setParticle; the few scene conventions every scene uses (the touch listener,
// the back-key test, the fade, the scene creator); ScalingLayer, the
// scale-in every scene runs; and SceneLayer, the layer that the main screen,
// the level screen and the activities' frame are built on, which holds the
// touch point, the touch lock and the back key once.
//
// Timers and listeners set up here are bound to the layer itself, so they
// end with it.
#pragma once

#include <string>

#include "app/globals.h"
#include "bridge/host_calls.h"
#include "engine/engine.h"

// --- free helpers -------------------------------------------------------------

// Creates a sprite from `file`, adds it to `parent` at z-order `z`, places it
// at `position`, scales it to (scaleX, scaleY) and returns it.
engine::Sprite* createSprite(engine::Node* parent, const std::string& file, engine::Vec2 position,
                             int z, float scaleX, float scaleY);
// Plays `file` once as a sound effect (pitch 1.0, pan 0.0, gain 1.0).
void playSound(const std::string& file);
// The click of a button: "TapButton.mp3".
void TapButton();
// The same click, as the level screen names it.
void TapItem();
// Plays "particle 1.mp3" and adds a "like.plist" particle system to
// `parent` at z-order 1000, placed at `position`.
void setParticle(engine::Node* parent, engine::Vec2 position);

// --- target sizes -------------------------------------------------------------

// The least a child's target is drawn at on a large-target screen (the common
// minimum for a finger).
inline constexpr float kMinTargetMillimetres = 9.0f;
// The smallest target of the ordinary layout: the letter keys, 45.6 points
// high.
inline constexpr float kSmallestTargetPoints = 45.6f;
// The large-target layout's least target side, in design points: 9 mm on a
// 6.1" 20:9 phone held sideways (768 points are 63.5 mm there), with room.
inline constexpr float kLargeTargetPoints = 112.0f;
// True when the screens and activities lay themselves out with large
// targets: on a host a family plays with (one with a parents' corner) whose
// screen is known to draw the ordinary layout's smallest target under
// kMinTargetMillimetres. The phone's host, the test hosts and a screen of
// unknown size keep the ordinary layout (the scripts and traces rely on it).
// Read when a scene is built.
bool largeTargets();

// --- scene conventions --------------------------------------------------------

namespace scene_conventions {

// Z-order of a scene's settings panel and of popups over a scene.
inline constexpr int kPanelZ = 100;
// Length of the fade used for every scene change but two.
inline constexpr float kFadeSeconds = 1.0f;

// Registers a single-touch listener on `layer` (scene-graph priority, not
// swallowing) whose callbacks are the layer's four touch handlers.
void registerTouchHandlers(engine::Layer* layer);
// True for the engine's back-key code (6); scenes ignore every other key.
bool isBackKey(engine::KeyCode code);

// Replaces the running scene by `scene` with the 1-second fade.
void replaceWithFade(engine::Scene* scene);

// Logs that a scene's layer could not be created (the scene stays empty).
void logLayerCreationFailed(const char* className);

// The body of every createScene(): an empty scene with a new T layer at
// z-order 0. If the layer cannot be created, logs a line and returns the
// scene without it rather than crash.
template <class T>
engine::Scene* createSceneWith(const char* className) {
    engine::Scene* scene = engine::Scene::create();
    if (!scene) return nullptr;
    T* layer = T::create();
    if (!layer) {
        logLayerCreationFailed(className);
        return scene;
    }
    scene->addChild(layer, 0);
    return scene;
}

}  // namespace scene_conventions

// --- the scene layers ---------------------------------------------------------

// A layer that fits itself to the height the host leaves free (the scale-in):
// delay_5_second schedules getscale_method on every frame; getscale_method
// asks the host while scale_view is exactly 1.0 ("continues call= %f"), then
// stops ("not zero call= %f") and schedules view_scale on every frame;
// view_scale, once the layer's vertical scale is exactly 1.0, scales it over
// 1 s to (w / 1024, h / 768 * scale_view), stops and logs
// "vantri_VIEW_SCALE= %f". With the anchor point (0.5, 1.0) the layer
// shrinks towards its top edge.
class ScalingLayer : public engine::Layer {
public:
    void delay_5_second(float dt);
    void getscale_method(float dt);
    void view_scale(float dt);

protected:
    // Schedules delay_5_second once, `delay` seconds from now (0: on the next
    // frame). The last thing a scene's creation does.
    void startScaleIn(double delay = 0.0);
};

// The layer of the main screen, the level screen and every activity: the
// touch point, the background sprite that carries the touch lock, the back
// key and the four touch handlers, written once. A scene's init() starts
// with initSceneLayer() and ends with startScaleIn(); its taps go to onTap().
class SceneLayer : public ScalingLayer {
public:
    // Registers a keyboard listener on the layer whose key-released callback
    // is onKeyReleased, which receives every released key.
    void Enable_Keyback();

    // Every handler first stores the touch point: the touch's view position
    // converted to GL and then to the layer's coordinates, which undoes the
    // scale-in, so hit tests work in 1024 x 768. A touch that begins while
    // the lock is free goes to onTap(); the began handler always claims it.
    bool onTouchBegan(const engine::Touch& touch) final;
    void onTouchMoved(const engine::Touch& touch) final;
    // Logs the point with logEndedTouch().
    void onTouchEnded(const engine::Touch& touch) final;
    // Logs "touch cancelled".
    void onTouchCancelled(const engine::Touch& touch) final;

protected:
    // The start of every scene's init(): the base layer set-up (false when it
    // fails), the anchor point (0.5, 1.0) that the scale-in shrinks towards,
    // the back key and the touch listener.
    bool initSceneLayer();
    // Places a scene's settings panel at (-20, 600) scaled by the window size
    // and adds it at z-order 100 (null is skipped with a log line).
    void addPanel(engine::Node* panel);
    // Creates the background sprite from `file` at the centre of the visible
    // size, scale 1.0, at z-order 0 (null when the image cannot be loaded).
    void addBackground(const std::string& file);

    // What a tap does: the scene's hit tests, with touch_point set.
    virtual void onTap() = 0;
    // Writes the position of an ended touch: "X=%3.0f y=%3.0f".
    virtual void logEndedTouch(engine::Vec2 point);
    // True when `node` exists and its bounding box holds touch_point.
    bool isHit(const engine::Node* node) const;
    // True while the background runs any action.
    bool isTouchLocked() const;
    // Blocks taps for `seconds` (a delay on the background; several may run
    // at once, the last one to end frees them).
    void lockTouches(double seconds);

    engine::Sprite* background = nullptr;  // carries the touch lock
    engine::Vec2 touch_point;              // the last touch, layer coordinates
};
