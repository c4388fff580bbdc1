// engine/backend/sdl/renderer.h - draws frames of the scene graph with SDL2.
//
// Works on any SDL_Renderer: a window's (GL under X11 or offscreen), or the
// software renderer on a surface for screenshots. The design space (the
// view's design size, origin bottom left) is stretched over the whole output
// with the exact-fit scale: x * w / dw, (dh - y) * h / dh.
//
// Promises:
// - Each DrawCommand of a RenderList becomes one SDL_RenderGeometry call with
//   a vertex array of its own (split only where additive blending changes).
// - Fade: 1 s through black; the old scene darkens during the first half and
//   the new one brightens during the second.
// - RadialCW: the incoming scene is rendered into a render target and drawn
//   over the outgoing one through a clockwise sector of progress * 360
//   degrees that starts at 12 o'clock.
// - When the running scene is replaced (a plain replace, or a transition
//   ends), textures that the new scene did not draw are released.
// - Opaque images (engine/backend/sdl/texture_cache.h) and solid colours
//   drawn at full alpha, not additive, are drawn with blending off: the same
//   pixels, less work.
// - A window's frame can be kept instead of drawn (beginFrame / endFrame):
//   it is drawn only when it differs from the last frame drawn, so a screen
//   where nothing moves costs no drawing. A kept frame is painted into a
//   canvas of its own (a render target the size of the design's box) that
//   is copied whole onto the window: a frame that differs from the one
//   before only in places repaints just the rectangle around what changed
//   (each changed quad's old and new bounds, the director's overlay's
//   included), clipped, and the canvas then holds the same pixels a whole
//   repaint would. Without render targets every frame is painted whole on
//   the window.
#pragma once

#include <SDL.h>

#include <cassert>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/backend/sdl/texture_cache.h"
#include "engine/director/director.h"
#include "engine/render/render_list.h"
#include "engine/view/view.h"

namespace engine::sdl {

class Renderer {
public:
    // Draws on `renderer` (not owned; it must outlive this object).
    explicit Renderer(SDL_Renderer* renderer);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    SDL_Renderer* sdl() const { return renderer_; }
    TextureCache& textures() { return textures_; }

    // The design size the output is mapped from (the owner sets the view's).
    void setDesignSize(Size design) {
        assert(design.width > 0 && design.height > 0 && "Renderer: an empty design size");
        design_ = design;
    }
    Size designSize() const { return design_; }
    // Pixel size of the current render target (with letterboxing, of the
    // design's box on the window).
    Size outputSize() const;
    // Letterboxing: each frame is drawn into the largest box of the design's
    // aspect ratio centred on the window's drawable, black bars around it.
    // The drawable size is read again on every frame.
    void setLetterbox(bool on) { letterbox_ = on; }
    // Off-screen culling: a draw command none of whose quads reaches into the
    // output is skipped, so its texture is neither loaded nor stamped. The
    // pixels are the same either way; a shot that loads its textures afresh
    // turns it on, a window (which would rather upload a scrolling page's
    // images with the scene than while it scrolls in) leaves it off.
    void setCullOffscreen(bool on) { cullOffscreen_ = on; }
    // The box the design is drawn into, in drawable pixels (the whole
    // drawable without letterboxing).
    SDL_Rect designBox() const;

    // Draws one small quad where no frame will show it and flushes, so that
    // the driver has set up its drawing before the first frame needs it.
    void warmUp();

    // From here to endFrame() what is drawn is kept in order, not drawn.
    void beginFrame();
    // Draws the frame kept since beginFrame() when it differs from the frame
    // drawn last, or when `force`; true when it drew (the frame is then to be
    // shown). A scene change forces the frame that settles it.
    bool endFrame(bool force);
    // Draws the last kept frame now if endFrame() left it out (a shot reads
    // the frame's pixels); afterwards drewLastFrame() is true.
    void drawKeptFrame();
    // True when the last endFrame() or drawKeptFrame() drew.
    bool drewLastFrame() const { return drewKept_; }
    // The canvas's pixels the last endFrame() repainted (all of it for a
    // whole repaint; empty when it drew nothing or had no canvas).
    SDL_Rect lastRepaint() const { return repainted_; }
    // Paints the frame shown last afresh and whole, and shows it on the
    // window as endFrame() does: what a partial repaint must equal.
    void repaintWhole();

    // Clears to black and draws one frame of the director (scene, transition).
    void drawFrame(const FrameInfo& frame);
    // Draws one scene's nodes over what is there.
    void drawScene(const Scene& scene);
    // Draws collected quads over what is there.
    void drawList(const RenderList& list);
    // Fills a design-space rectangle with a colour (alpha-blended).
    void fillRect(const Rect& design, Color4B color);
    // Size in design points of `text` at `fontSize` points in `fontFile`:
    // what the installed text measurer says (engine/render/text_measurer.h),
    // the same size a label of that text has.
    Size measureText(const std::string& fontFile, float fontSize, const std::string& text);
    // Draws `text` centred on `centre` (design space), tinted with `color`.
    void drawText(const std::string& fontFile, float fontSize, const std::string& text, Vec2 centre,
                  Color4B color);

    // Design point -> output pixel.
    SDL_FPoint toPixels(Vec2 design) const;

    // Reads the current render target into a new opaque RGBA surface (caller
    // frees it).
    SDL_Surface* readPixels() const;
    // Writes the current render target to an opaque PNG file
    // (engine/backend/sdl/png_write.h); false (logged) on failure.
    bool savePng(const std::string& file) const;

    // Frames drawn so far; textures are stamped with it.
    uint64_t frameNumber() const { return frame_; }
    // SDL_RenderGeometry calls made by the last drawFrame (for tests and stats).
    int lastDrawCalls() const { return drawCalls_; }

private:
    // One drawing call kept for later: a whole frame (its scenes' quads, the
    // transition and how far it is) or a list drawn over it.
    struct Step {
        enum class Kind { Frame, List } kind = Kind::List;
        TransitionKind transition = TransitionKind::None;
        // Fade: the darkness's alpha byte; RadialCW: the progress.
        float amount = 0.0f;
        bool hasIncoming = false;
        // Frame: the scene shown (the outgoing one under a wipe); List: the list.
        RenderList first;
        RenderList second;   // RadialCW: the incoming scene
        RenderList overlay;  // the director's overlay, drawn over all of it
        bool operator==(const Step&) const = default;
    };
    Step& nextStep();
    void buildFrame(const FrameInfo& frame, Step& step);
    void paint(const Step& step);
    // The canvas rectangle (pixels, y down) outside of which the first
    // `count` kept steps draw what the shown ones drew; nothing when it
    // cannot be told (a transition, a different sequence of steps).
    std::optional<SDL_Rect> damage(std::size_t count) const;
    SDL_Texture* frameCanvas(int w, int h);
    // Paints the kept steps into the canvas, within `clip` when there is one.
    void paintIntoCanvas(const std::vector<Step>& steps, std::size_t count, const SDL_Rect* clip);
    // The canvas onto the window, black bars around it; the viewport is left
    // on the design's box as a frame painted on the window leaves it.
    void showCanvas();
    // Black over the whole target, or over the clip inside a clipped repaint.
    void clearCanvas();
    void paintFrame(const Step& step);
    void paintList(const RenderList& list);
    void paintRadial(const Step& step);

    bool letterbox_ = false;
    bool cullOffscreen_ = false;
    SDL_Texture* sceneTarget(int w, int h);
    void flushBatch(SDL_Texture* tex, SDL_BlendMode mode);
    void noteSceneChange(const FrameInfo& frame);
    float pixelScale() const;

    SDL_Renderer* renderer_;
    TextureCache textures_;
    Size design_ = kDefaultDesignSize;
    uint64_t frame_ = 1;
    int drawCalls_ = 0;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    RenderList scratch_;
    SDL_Texture* target_ = nullptr;
    int targetW_ = 0, targetH_ = 0;
    const Scene* settledScene_ = nullptr;
    bool inTransition_ = false;
    bool pendingSweep_ = false;
    uint64_t sweepFrame_ = 0;
    // Kept frames: the one being kept and the one drawn last.
    bool keeping_ = false;
    bool drewKept_ = false;
    bool forceNext_ = false;
    std::vector<Step> steps_, shown_;
    std::size_t stepCount_ = 0, shownCount_ = 0;
    Step immediate_;
    // The canvas kept frames are painted into; it holds the frame shown.
    SDL_Texture* canvas_ = nullptr;
    int canvasW_ = 0, canvasH_ = 0;
    bool canvasValid_ = false;
    bool noCanvas_ = false;
    // Inside a clipped repaint (of clip_): the frame's clear fills the clip
    // instead, and what lies outside it is not drawn.
    bool clipped_ = false;
    SDL_Rect clip_{0, 0, 0, 0};
    SDL_Rect repainted_{0, 0, 0, 0};
};

// The clockwise sector of a w x h rectangle, from 12 o'clock through
// `degrees` (0..360), as a triangle fan around the centre: the centre first,
// then the rim points in order. Corners inside the sector are rim points, so
// the fan covers the sector exactly.
std::vector<SDL_FPoint> radialSectorFan(float w, float h, float degrees);

}  // namespace engine::sdl
