// engine/backend/sdl/window_loop.h - a real window: input, lifecycle, frame loop.
//
// Opens a resizable SDL2 window with a renderer (vsync where available, with a
// software fallback) and runs the director in it. Promises:
// - The mouse (left button) and the first finger are the single touch; a touch
//   that began is always closed (ended, or cancelled when focus goes).
// - Escape, Backspace and the Android back key are KeyCode::Back; F11 toggles
//   full screen and is not passed to the game.
// - Losing focus or being minimised calls enterBackground once; coming back
//   calls enterForeground once (only after a background).
// - The design is letterboxed: drawn into the largest box of its aspect ratio
//   centred on the window, black bars around it, in a window and in full
//   screen alike (engine/view/letterbox.h). The view's frame is that box.
//   The drawable and window sizes are read again on every size event and
//   whenever they change without one.
// - A mouse or a finger lands on the design point drawn under it, at any
//   window shape and pixel density, through the letterbox's one conversion;
//   a press in the bars takes no input. SDL's renderer maps each finger
//   event by the viewport in force when the event is queued: outside its
//   drawing the loop keeps the viewport on the whole window, so fingers
//   arrive as fractions of the window (and any mapping left is undone).
// - The window draws at device pixels where the display has more of them
//   than points (WindowOptions::highDensity).
// - Full screen covers the display with and without a window manager (on
//   X11 with none, the window is moved and sized by the loop itself), and
//   leaving it gives back the window's earlier size and place.
// - stepFrame() is one frame of the loop and never waits; run() calls it
//   until the window closes and paces the frames by the director's
//   animation interval (a browser's animation frames come paced already).
//   The frame time handed to the director is measured and clamped to
//   kMaxFrameSeconds.
// - Every frame runs the game's whole frame, but a frame is drawn and shown
//   only when what it draws differs from what is shown (the renderer's kept
//   frames), or the window needs it drawn again (its first frame, a new
//   size, an expose, a lost render target, coming back from the
//   background). Between frames that showed nothing, run() waits for input
//   instead of sleeping, so a tap is handled at once.
// - The window close button (or SDL_QUIT) ends run() cleanly.
#pragma once

#include <SDL.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/backend/sdl/renderer.h"
#include "engine/events/events.h"
#include "engine/platform/platform.h"
#include "engine/view/letterbox.h"
#include "engine/view/view.h"

namespace engine::sdl {

inline constexpr double kMaxFrameSeconds = 0.1;

struct WindowOptions {
    std::string title;
    int width = static_cast<int>(kDefaultDesignSize.width);
    int height = static_cast<int>(kDefaultDesignSize.height);
    bool fullscreen = false;
    // False: open() leaves the director's view alone (the first frame sizes
    // it), so the window can be opened while the game starts on another
    // thread.
    bool sizeView = true;
    // Draw at device pixels on a high-density display (a page's canvas at
    // its device pixel ratio); pointers stay in points either way.
    bool highDensity = true;
};

// What the owner of the loop plugs in; every hook is optional.
struct LoopHooks {
    // The app's lifecycle, reached when the window goes away and comes back.
    Lifecycle lifecycle;
    // Sees each SDL event before the game; returns true when it took it.
    std::function<bool(const SDL_Event&)> onEvent;
    // Runs after each event has been handled (by onEvent or the game).
    std::function<void()> afterEvent;
    // Runs once per frame before the director's frame, with its frame time.
    std::function<void(double dt)> beforeFrame;
    // Draws over the game's frame.
    std::function<void(Renderer&)> drawOverlay;
    // Runs after everything is drawn, before the frame is shown.
    std::function<void(Renderer&)> afterDraw;
};

class Window {
public:
    // Opens the window; null (with one log line) when that is impossible.
    static std::unique_ptr<Window> open(const WindowOptions& options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* sdlWindow() const { return window_; }
    Renderer& renderer() { return *renderer_; }
    // Window size in screen points.
    Size size() const;

    // One frame: the events that came in, the hooks' beforeFrame, the
    // director's frame, the overlays, the showing. Never waits. False once
    // the window is to close (nothing more was run then).
    bool stepFrame(const LoopHooks& hooks);
    // Calls stepFrame until the window closes or requestQuit() is called,
    // waiting between frames. With no platform installed, it draws the
    // director's frames itself for as long as it runs.
    void run(const LoopHooks& hooks);
    void requestQuit() { quit_ = true; }
    void toggleFullscreen();

    // Delivers one SDL event to the game (touch, keys, window state). Public
    // so that drivers can feed synthetic events through the same path.
    void handleEvent(const SDL_Event& event, const LoopHooks& hooks);
    // Goes to the background / comes back (idempotent).
    void enterBackground(const LoopHooks& hooks);
    void enterForeground(const LoopHooks& hooks);
    bool inBackground() const { return background_; }
    // Cancels the touch in progress, if any.
    void cancelTouch();
    // Window points -> the view's points (relative to the design's box).
    Vec2 toView(Vec2 window) const;
    // The design's box on the window, in window points.
    Rect designBox() const { return letterbox_.pointBox(); }
    // The window's letterbox: its sizes, the box, and pointers into it.
    const Letterbox& letterbox() const { return letterbox_; }
    // Where a mouse button, mouse motion or finger event is on the window,
    // in window points (a finger's fraction of the window as SDL handed it,
    // with the renderer's viewport mapping undone); nothing for other events.
    std::optional<Vec2> pointerAt(const SDL_Event& event) const;
    // Every frame lasts `seconds` of the game's clock instead of the time
    // measured (0, the default): a driver on the fixed clock of a test.
    void setFixedFrameTime(double seconds) { fixedFrame_ = seconds; }
    // Frames drawn and shown so far.
    uint64_t presents() const { return presents_; }
    // The next frames are drawn and shown whatever they hold, until the
    // window has settled (kSettleFrames).
    void redraw() { redrawFrames_ = kSettleFrames; }
    // A window that was shown, exposed or sized again may take a few frames
    // to be where and how large it will stay (the server and a window
    // manager move it in their own time, and a drawable catches up with its
    // window at the next frame shown): these are all drawn.
    static constexpr int kSettleFrames = 30;

private:
    Window() = default;
    void updateViewSize();
    // Waits out the rest of the frame's animation interval.
    void waitForNextFrame();
    // Positions in window points; a touch that would begin in a bar does not.
    void beginTouch(Vec2 window);
    void moveTouch(Vec2 window);
    void endTouch(Vec2 window, bool cancelled);
    void endTouchInView(Vec2 view, bool cancelled);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdlRenderer_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    bool quit_ = false;
    bool background_ = false;
    SDL_Point drawable_{0, 0};
    SDL_Point windowSize_{0, 0};
    // The window's place before full screen, to go back to.
    SDL_Rect windowed_{0, 0, 0, 0};
    Letterbox letterbox_{kDefaultDesignSize, kDefaultDesignSize, kDefaultDesignSize};
    double fixedFrame_ = 0.0;
    uint64_t presents_ = 0;
    int redrawFrames_ = kSettleFrames;
    // The start of the last frame (performance counter); 0 before the first.
    Uint64 lastFrame_ = 0;
    // The single touch: who started it and where it is now.
    enum class TouchSource { None, Mouse, Finger } touch_ = TouchSource::None;
    SDL_FingerID finger_ = 0;
    Vec2 touchAt_{};
};

// The engine key code of an SDL key (Back for Escape, Backspace, AC_BACK).
KeyCode keyCodeFor(SDL_Keycode key);
// The SDL key that stands for an engine key code: the first one keyCodeFor
// maps to it (Escape for Back); SDLK_UNKNOWN for None and Other.
SDL_Keycode sdlKeyFor(KeyCode code);

}  // namespace engine::sdl
