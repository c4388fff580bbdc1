#include "engine/backend/sdl/renderer.h"

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/backend/sdl/image_prefetch.h"
#include "engine/backend/sdl/png_write.h"
#include "engine/core/scene.h"
#include "engine/render/text_measurer.h"
#include "engine/system/log.h"
#include "engine/view/letterbox.h"

namespace engine::sdl {

namespace {

// Text textures beyond this count are trimmed to those used recently.
constexpr std::size_t kTextureSoftLimit = 1024;
// Trimming at frame 500 releases what was last drawn before frame 440, images as well as text.
constexpr uint64_t kTrimKeepFrames = 60;

SDL_Color toSdl(Color4B c) {
    return SDL_Color{c.r, c.g, c.b, c.a};
}

// True when some quad of `cmd` reaches into the pixels from (x0, y0) to
// (x1, y1) of the output (design points scaled by kx, ky; y flipped). A
// triangle that only touches the border covers no pixel centre, so it counts
// as outside.
bool reaches(const DrawCommand& cmd, float designH, float kx, float ky, float x0, float y0,
             float x1, float y1) {
    for (const Quad& q : cmd.quads) {
        float minX = q.corner[0].x, maxX = minX, minY = q.corner[0].y, maxY = minY;
        for (int i = 1; i < 4; ++i) {
            minX = std::min(minX, q.corner[i].x);
            maxX = std::max(maxX, q.corner[i].x);
            minY = std::min(minY, q.corner[i].y);
            maxY = std::max(maxY, q.corner[i].y);
        }
        const float left = minX * kx, right = maxX * kx;
        const float top = (designH - maxY) * ky, bottom = (designH - minY) * ky;
        if (right > x0 && left < x1 && bottom > y0 && top < y1) return true;
    }
    return false;
}

// Point where the ray from the centre at `degrees` clockwise from 12 o'clock
// leaves a w x h rectangle (pixels, y down).
SDL_FPoint rimPoint(float w, float h, double degrees) {
    // The ray stops at whichever side it meets first. In a 200 x 100 rectangle, 90 degrees gives
    // dx = 1 and t = 100, the point (200, 50); 0 degrees gives t = 50, the point (100, 0). The
    // 1e-12 tests leave out a side the ray runs parallel to, where rounding can leave a tiny
    // nonzero component.
    const double rad = degrees * std::numbers::pi / 180.0;
    const double dx = std::sin(rad), dy = -std::cos(rad);
    const double hw = w * 0.5, hh = h * 0.5;
    double t = 1e30;
    if (std::fabs(dx) > 1e-12) t = std::min(t, hw / std::fabs(dx));
    if (std::fabs(dy) > 1e-12) t = std::min(t, hh / std::fabs(dy));
    return SDL_FPoint{static_cast<float>(hw + dx * t), static_cast<float>(hh + dy * t)};
}

}  // namespace

// For a 100 x 100 box and 90 degrees the fan is the centre, (50, 0), the corner (100, 0) and (100,
// 50): two triangles. A full 360 degrees gives seven points, the last one back at 12 o'clock. Zero
// degrees or an empty box gives no points.
std::vector<SDL_FPoint> radialSectorFan(float w, float h, float degrees) {
    std::vector<SDL_FPoint> fan;
    degrees = std::clamp(degrees, 0.0f, 360.0f);
    if (degrees <= 0.0f || w <= 0.0f || h <= 0.0f) return fan;
    fan.push_back(SDL_FPoint{w * 0.5f, h * 0.5f});
    // Corner angles, clockwise from 12 o'clock: top right, bottom right,
    // bottom left, top left.
    const double a = std::atan2(w * 0.5, h * 0.5) * 180.0 / std::numbers::pi;
    const double corners[4] = {a, 180.0 - a, 180.0 + a, 360.0 - a};
    fan.push_back(rimPoint(w, h, 0.0));
    for (double c : corners) {
        // Strictly less: a sector ending exactly on a corner gets that point once, from the last
        // push below.
        if (c < degrees) fan.push_back(rimPoint(w, h, c));
    }
    fan.push_back(rimPoint(w, h, degrees));
    return fan;
}

Renderer::Renderer(SDL_Renderer* renderer) : renderer_(renderer), textures_(renderer) {}

Renderer::~Renderer() {
    textures_.clear();
    if (target_) SDL_DestroyTexture(target_);
    if (canvas_) SDL_DestroyTexture(canvas_);
}

SDL_Rect Renderer::designBox() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    if (!letterbox_ || design_.width <= 0 || design_.height <= 0 || w <= 0 || h <= 0)
        return {0, 0, w, h};
    // The one letterbox that pointers are mapped through as well.
    const Size pixels{static_cast<float>(w), static_cast<float>(h)};
    const PixelBox box = Letterbox(design_, pixels, pixels).pixelBox();
    return {box.x, box.y, box.w, box.h};
}

Size Renderer::outputSize() const {
    int w = 0, h = 0;
    // A render target comes before letterboxing, since a texture is filled whole. Otherwise the
    // letterboxed size is the viewport that drawFrame set.
    if (SDL_Texture* t = SDL_GetRenderTarget(renderer_)) {
        SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
    } else if (letterbox_) {
        SDL_Rect box;
        SDL_RenderGetViewport(renderer_, &box);
        w = box.w;
        h = box.h;
    } else {
        SDL_GetRendererOutputSize(renderer_, &w, &h);
    }
    return {static_cast<float>(w), static_cast<float>(h)};
}

float Renderer::pixelScale() const {
    const Size out = outputSize();
    if (design_.width <= 0 || design_.height <= 0) return 1.0f;
    // The larger of the two scales, so that text is rasterised finely enough for the axis that is
    // stretched more.
    return std::max(out.width / design_.width, out.height / design_.height);
}

SDL_FPoint Renderer::toPixels(Vec2 p) const {
    const Size out = outputSize();
    // With letterboxing the result counts from the box's corner, not the window's, because the
    // viewport adds the offset.
    return SDL_FPoint{p.x * out.width / design_.width,
                      (design_.height - p.y) * out.height / design_.height};
}

void Renderer::warmUp() {
    // A 2 x 2 texture drawn blended and fully transparent into a target of
    // its own: the window's back buffer is not touched.
    SDL_Texture* target = sceneTarget(4, 4);
    SDL_Texture* tex =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 2, 2);
    if (!target || !tex) {
        if (tex) SDL_DestroyTexture(tex);
        return;
    }
    const Uint32 pixels[4] = {0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff};
    SDL_UpdateTexture(tex, nullptr, pixels, 2 * sizeof(Uint32));
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    SDL_SetRenderTarget(renderer_, target);
    const SDL_Color clear{255, 255, 255, 0};
    const SDL_Vertex quad[4] = {{{0, 0}, clear, {0, 0}},
                                {{4, 0}, clear, {1, 0}},
                                {{4, 4}, clear, {1, 1}},
                                {{0, 4}, clear, {0, 1}}};
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    // Alpha 0 with blending leaves the target's pixels as they were, yet the draw goes through the
    // driver.
    SDL_RenderGeometry(renderer_, tex, quad, 4, indices, 6);
    SDL_RenderGeometry(renderer_, nullptr, quad, 4, indices, 6);  // and a solid one
    // SDL queues draws; the flush hands them to the driver now instead of during the first frame.
    SDL_RenderFlush(renderer_);
    SDL_SetRenderTarget(renderer_, previous);
    SDL_DestroyTexture(tex);
}

void Renderer::beginFrame() {
    keeping_ = true;
    stepCount_ = 0;
}

Renderer::Step& Renderer::nextStep() {
    if (stepCount_ == steps_.size()) steps_.emplace_back();
    return steps_[stepCount_++];
}

bool Renderer::endFrame(bool force) {
    keeping_ = false;
    repainted_ = {0, 0, 0, 0};
    const bool same =
        !force && !forceNext_ && stepCount_ == shownCount_ &&
        std::equal(steps_.begin(), steps_.begin() + static_cast<long>(stepCount_), shown_.begin());
    if (same) {
        drewKept_ = false;
        return false;
    }
    const bool whole = force || forceNext_;
    forceNext_ = false;
    const SDL_Rect box = designBox();
    SDL_Texture* canvas = frameCanvas(box.w, box.h);
    bool drew = true;
    if (!canvas) {
        for (std::size_t i = 0; i < stepCount_; ++i) paint(steps_[i]);
    } else {
        std::optional<SDL_Rect> clip;
        if (!whole && canvasValid_) clip = damage(stepCount_);
        // Past half of the canvas a clip saves little: the frame is repainted whole.
        if (clip && 2LL * clip->w * clip->h > static_cast<long long>(canvasW_) * canvasH_) {
            clip.reset();
        }
        if (clip && (clip->w <= 0 || clip->h <= 0)) {
            // What changed draws nothing on the canvas (it lies outside).
            drew = false;
        } else {
            paintIntoCanvas(steps_, stepCount_, clip ? &*clip : nullptr);
            showCanvas();
        }
    }
    // The storage of the frame before is reused by the next one.
    std::swap(steps_, shown_);
    shownCount_ = stepCount_;
    stepCount_ = 0;
    drewKept_ = drew;
    return drew;
}

void Renderer::drawKeptFrame() {
    if (drewKept_) return;
    const SDL_Rect box = designBox();
    if (canvas_ && canvasValid_ && canvasW_ == box.w && canvasH_ == box.h) {
        showCanvas();
    } else if (frameCanvas(box.w, box.h)) {
        paintIntoCanvas(shown_, shownCount_, nullptr);
        showCanvas();
    } else {
        for (std::size_t i = 0; i < shownCount_; ++i) paint(shown_[i]);
    }
    drewKept_ = true;
}

void Renderer::repaintWhole() {
    const SDL_Rect box = designBox();
    if (frameCanvas(box.w, box.h)) {
        paintIntoCanvas(shown_, shownCount_, nullptr);
        showCanvas();
    } else {
        for (std::size_t i = 0; i < shownCount_; ++i) paint(shown_[i]);
    }
    drewKept_ = true;
}

SDL_Texture* Renderer::frameCanvas(int w, int h) {
    if (w <= 0 || h <= 0 || noCanvas_) return nullptr;
    if (canvas_ && canvasW_ == w && canvasH_ == h) return canvas_;
    if (canvas_) SDL_DestroyTexture(canvas_);
    canvasValid_ = false;
    canvas_ =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, w, h);
    canvasW_ = canvas_ ? w : 0;
    canvasH_ = canvas_ ? h : 0;
    if (!canvas_) {
        engine::log("no canvas for kept frames (%s): each is painted whole", SDL_GetError());
        noCanvas_ = true;
        return nullptr;
    }
    // Copied pixel for pixel, alpha included.
    SDL_SetTextureBlendMode(canvas_, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(canvas_, SDL_ScaleModeNearest);
    return canvas_;
}

void Renderer::paintIntoCanvas(const std::vector<Step>& steps, std::size_t count,
                               const SDL_Rect* clip) {
    if (SDL_SetRenderTarget(renderer_, canvas_) != 0) {
        engine::log("the canvas for kept frames cannot be drawn on (%s)", SDL_GetError());
        SDL_DestroyTexture(canvas_);
        canvas_ = nullptr;
        canvasW_ = canvasH_ = 0;
        canvasValid_ = false;
        noCanvas_ = true;
        SDL_SetRenderTarget(renderer_, nullptr);
        for (std::size_t i = 0; i < count; ++i) paint(steps[i]);
        return;
    }
    SDL_RenderSetViewport(renderer_, nullptr);
    if (clip) {
        SDL_RenderSetClipRect(renderer_, clip);
        clipped_ = true;
        clip_ = *clip;
    }
    // A frame clears what is under it; lists alone are drawn on black.
    if (count == 0 || steps[0].kind != Step::Kind::Frame) clearCanvas();
    for (std::size_t i = 0; i < count; ++i) paint(steps[i]);
    clipped_ = false;
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    canvasValid_ = true;
    repainted_ = clip ? *clip : SDL_Rect{0, 0, canvasW_, canvasH_};
}

void Renderer::clearCanvas() {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    if (clipped_) {
        // A clear ignores the clip; a fill keeps to it.
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_RenderFillRect(renderer_, nullptr);
    } else {
        SDL_RenderClear(renderer_);
    }
}

void Renderer::showCanvas() {
    SDL_RenderSetViewport(renderer_, nullptr);
    const SDL_Rect box = designBox();
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    if (box.x != 0 || box.y != 0 || box.w != w || box.h != h) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
    }
    SDL_RenderCopy(renderer_, canvas_, nullptr, &box);
    if (letterbox_) SDL_RenderSetViewport(renderer_, &box);
}

namespace {

// Design-space bounds grown by quads.
struct Bounds {
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool empty = true;
    bool finite = true;
    void add(const Quad& q) {
        for (const Vec2& c : q.corner) {
            if (!std::isfinite(c.x) || !std::isfinite(c.y)) {
                finite = false;
                continue;
            }
            if (empty) {
                minX = maxX = c.x;
                minY = maxY = c.y;
                empty = false;
            } else {
                minX = std::min(minX, c.x);
                maxX = std::max(maxX, c.x);
                minY = std::min(minY, c.y);
                maxY = std::max(maxY, c.y);
            }
        }
    }
};

// Past this many quads between the common ends of two frames, the ones left
// are not matched up: all of them count as changed.
constexpr std::size_t kMatchLimit = 96;

// One quad as it is drawn: with its texture, in the frame's order.
struct Item {
    const TextureKey* texture;
    const Quad* quad;
    bool operator==(const Item& o) const { return *quad == *o.quad && *texture == *o.texture; }
};

void flatten(const RenderList& list, std::vector<Item>& out) {
    out.clear();
    for (const DrawCommand& cmd : list.commands()) {
        for (const Quad& q : cmd.quads) out.push_back({&cmd.texture, &q});
    }
}

// Grows `b` by whatever draws differently in `after` than in `before`: a
// pixel outside it is covered by the same quads of the same textures, in
// the same order, in both lists. Quads equal in both and in the same order
// among themselves (the common ends, then the longest common run of what is
// between) draw the same; the rest are counted, the old and the new one
// where a quad kept its place and texture.
void addDifferences(const RenderList& before, const RenderList& after, Bounds& b) {
    std::vector<Item> was, is;
    flatten(before, was);
    flatten(after, is);
    std::size_t head = 0;
    while (head < was.size() && head < is.size() && was[head] == is[head]) ++head;
    std::size_t tail = 0;
    while (tail < was.size() - head && tail < is.size() - head &&
           was[was.size() - 1 - tail] == is[is.size() - 1 - tail])
        ++tail;
    const std::size_t n = was.size() - head - tail, m = is.size() - head - tail;
    const Item* a = was.data() + head;
    const Item* c = is.data() + head;
    bool inPlace = n == m;
    for (std::size_t i = 0; inPlace && i < n; ++i) inPlace = *a[i].texture == *c[i].texture;
    if (inPlace) {
        for (std::size_t i = 0; i < n; ++i) {
            if (*a[i].quad == *c[i].quad) continue;
            b.add(*a[i].quad);
            b.add(*c[i].quad);
        }
        return;
    }
    if (n > kMatchLimit || m > kMatchLimit) {
        for (std::size_t i = 0; i < n; ++i) b.add(*a[i].quad);
        for (std::size_t j = 0; j < m; ++j) b.add(*c[j].quad);
        return;
    }
    // The longest common subsequence; what it leaves out has changed.
    std::vector<uint8_t> run((n + 1) * (m + 1), 0);
    auto at = [&run, m](std::size_t i, std::size_t j) -> uint8_t& { return run[i * (m + 1) + j]; };
    for (std::size_t i = n; i-- > 0;) {
        for (std::size_t j = m; j-- > 0;) {
            at(i, j) = a[i] == c[j] ? static_cast<uint8_t>(at(i + 1, j + 1) + 1)
                                    : std::max(at(i + 1, j), at(i, j + 1));
        }
    }
    std::size_t i = 0, j = 0;
    while (i < n && j < m) {
        if (a[i] == c[j]) {
            ++i;
            ++j;
        } else if (at(i + 1, j) >= at(i, j + 1)) {
            b.add(*a[i++].quad);
        } else {
            b.add(*c[j++].quad);
        }
    }
    for (; i < n; ++i) b.add(*a[i].quad);
    for (; j < m; ++j) b.add(*c[j].quad);
}

}  // namespace

std::optional<SDL_Rect> Renderer::damage(std::size_t count) const {
    if (count != shownCount_) return std::nullopt;
    Bounds b;
    for (std::size_t i = 0; i < count; ++i) {
        const Step& was = shown_[i];
        const Step& is = steps_[i];
        if (was.kind != is.kind || was.transition != TransitionKind::None ||
            is.transition != TransitionKind::None)
            return std::nullopt;
        if (was == is) continue;
        addDifferences(was.first, is.first, b);
        addDifferences(was.overlay, is.overlay, b);
    }
    if (!b.finite) return std::nullopt;
    if (b.empty) return SDL_Rect{0, 0, 0, 0};
    // Canvas pixels, y down, a pixel wider all round than the quads reach.
    const float kx = static_cast<float>(canvasW_) / design_.width;
    const float ky = static_cast<float>(canvasH_) / design_.height;
    auto clampX = [this](float v) { return std::clamp(v, 0.0f, static_cast<float>(canvasW_)); };
    auto clampY = [this](float v) { return std::clamp(v, 0.0f, static_cast<float>(canvasH_)); };
    const int left = static_cast<int>(clampX(std::floor(b.minX * kx) - 1.0f));
    const int right = static_cast<int>(clampX(std::ceil(b.maxX * kx) + 1.0f));
    const int top = static_cast<int>(clampY(std::floor((design_.height - b.maxY) * ky) - 1.0f));
    const int bottom = static_cast<int>(clampY(std::ceil((design_.height - b.minY) * ky) + 1.0f));
    if (right <= left || bottom <= top) return SDL_Rect{0, 0, 0, 0};
    return SDL_Rect{left, top, right - left, bottom - top};
}

void Renderer::drawFrame(const FrameInfo& frame) {
    if (pendingSweep_) {
        // The scene change has settled: textures nothing drew go, images kept
        // for textures that were never asked for go, and the heap they and
        // the scene's building freed goes back to the system.
        textures_.releaseUnusedSince(sweepFrame_);
        dropKeptImages();
#if defined(__GLIBC__)
        malloc_trim(0);
#endif
        pendingSweep_ = false;
    }
    ++frame_;
    Step& step = keeping_ ? nextStep() : immediate_;
    buildFrame(frame, step);
    noteSceneChange(frame);
    if (!keeping_) paint(step);
    if (textures_.size() > kTextureSoftLimit && frame_ > kTrimKeepFrames) {
        textures_.releaseUnusedSince(frame_ - kTrimKeepFrames);
    }
}

void Renderer::buildFrame(const FrameInfo& frame, Step& step) {
    step.kind = Step::Kind::Frame;
    step.transition = TransitionKind::None;
    step.amount = 0.0f;
    step.hasIncoming = false;
    step.first.clear();
    step.second.clear();
    const float p = std::clamp(frame.progress, 0.0f, 1.0f);
    if (frame.outgoing && frame.transition == TransitionKind::Fade) {
        // 1 s through black: the old scene darkens, then the new one brightens.
        step.transition = TransitionKind::Fade;
        const Scene* shown = p < 0.5f ? frame.outgoing : frame.scene;
        const float darkness = p < 0.5f ? p * 2.0f : (1.0f - p) * 2.0f;
        step.amount = std::round(std::clamp(darkness, 0.0f, 1.0f) * 255.0f);
        if (shown) collectDrawCommands(*shown, step.first);
    } else if (frame.outgoing && frame.transition == TransitionKind::RadialCW) {
        step.transition = TransitionKind::RadialCW;
        step.amount = p;
        collectDrawCommands(*frame.outgoing, step.first);
        step.hasIncoming = frame.scene != nullptr;
        if (frame.scene) collectDrawCommands(*frame.scene, step.second);
    } else if (frame.scene) {
        collectDrawCommands(*frame.scene, step.first);
    }
    step.overlay.clear();
    if (frame.overlay) collectDrawCommands(*frame.overlay, step.overlay);
}

void Renderer::paint(const Step& step) {
    if (step.kind == Step::Kind::Frame) {
        paintFrame(step);
    } else {
        paintList(step.first);
    }
}

void Renderer::paintFrame(const Step& step) {
    drawCalls_ = 0;
    if (letterbox_ && !SDL_GetRenderTarget(renderer_)) {
        // Black bars: clear the whole drawable, then draw into the box.
        SDL_RenderSetViewport(renderer_, nullptr);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        const SDL_Rect box = designBox();
        SDL_RenderSetViewport(renderer_, &box);
    }
    clearCanvas();
    switch (step.transition) {
        case TransitionKind::Fade:
            paintList(step.first);
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, static_cast<uint8_t>(step.amount));
            SDL_RenderFillRect(renderer_, nullptr);
            break;
        case TransitionKind::RadialCW:
            paintRadial(step);
            break;
        case TransitionKind::None:
            paintList(step.first);
            break;
    }
    // The director's overlay, over the scene and any transition.
    paintList(step.overlay);
}

void Renderer::noteSceneChange(const FrameInfo& frame) {
    if (frame.outgoing) {
        inTransition_ = true;
        return;
    }
    if (inTransition_ || frame.scene != settledScene_) {
        // The new scene is settled: what it did not draw this frame goes at
        // the start of the next one (after any overlay has drawn too). This
        // frame is drawn, so that what it draws is stamped.
        if (settledScene_ || inTransition_) {
            pendingSweep_ = true;
            sweepFrame_ = frame_;
            forceNext_ = true;
        }
        inTransition_ = false;
        settledScene_ = frame.scene;
    }
}

// scratch_ is refilled for each scene. drawRadial can draw two scenes in a row because drawList
// has submitted everything before it returns.
void Renderer::drawScene(const Scene& scene) {
    scratch_.clear();
    collectDrawCommands(scene, scratch_);
    drawList(scratch_);
}

// Returns the one kept target, made again when the size differs, so a pointer from an earlier call
// may be dead after this one. The cache keeps ownership. After a failure target_ is null and the
// next call tries again.
SDL_Texture* Renderer::sceneTarget(int w, int h) {
    if (target_ && targetW_ == w && targetH_ == h) return target_;
    if (target_) SDL_DestroyTexture(target_);
    target_ =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, w, h);
    targetW_ = target_ ? w : 0;
    targetH_ = target_ ? h : 0;
    if (!target_) {
        engine::log("render target %dx%d could not be created: %s", w, h, SDL_GetError());
    }
    return target_;
}

void Renderer::paintRadial(const Step& step) {
    const float p = step.amount;
    paintList(step.first);
    if (!step.hasIncoming) return;
    const Size out = outputSize();
    const int w = static_cast<int>(out.width), h = static_cast<int>(out.height);
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    SDL_Texture* target = sceneTarget(w, h);
    if (!target || SDL_SetRenderTarget(renderer_, target) != 0) {
        // No render targets: show the incoming scene whole rather than nothing.
        SDL_SetRenderTarget(renderer_, previous);
        paintList(step.second);
        return;
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    paintList(step.second);
    SDL_SetRenderTarget(renderer_, previous);

    const std::vector<SDL_FPoint> fan = radialSectorFan(out.width, out.height, p * 360.0f);
    if (fan.size() < 3) return;
    vertices_.clear();
    indices_.clear();
    for (const SDL_FPoint& pt : fan) {
        vertices_.push_back(SDL_Vertex{pt, SDL_Color{255, 255, 255, 255},
                                       SDL_FPoint{pt.x / out.width, pt.y / out.height}});
    }
    for (int i = 1; i + 1 < static_cast<int>(fan.size()); ++i) {
        indices_.insert(indices_.end(), {0, i, i + 1});
    }
    SDL_SetTextureBlendMode(target, SDL_BLENDMODE_NONE);
    SDL_RenderGeometry(renderer_, target, vertices_.data(), static_cast<int>(vertices_.size()),
                       indices_.data(), static_cast<int>(indices_.size()));
    ++drawCalls_;
}

void Renderer::flushBatch(SDL_Texture* tex, SDL_BlendMode mode) {
    if (indices_.empty()) return;
    if (tex) {
        SDL_SetTextureBlendMode(tex, mode);
    } else {
        SDL_SetRenderDrawBlendMode(renderer_, mode);
    }
    SDL_RenderGeometry(renderer_, tex, vertices_.data(), static_cast<int>(vertices_.size()),
                       indices_.data(), static_cast<int>(indices_.size()));
    ++drawCalls_;
    if (tex && mode != SDL_BLENDMODE_BLEND) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    vertices_.clear();
    indices_.clear();
}

void Renderer::drawList(const RenderList& list) {
    if (!keeping_) {
        paintList(list);
        return;
    }
    Step& step = nextStep();
    step.kind = Step::Kind::List;
    step.transition = TransitionKind::None;
    step.amount = 0.0f;
    step.hasIncoming = false;
    step.first = list;
    step.second.clear();
}

void Renderer::paintList(const RenderList& list) {
    const float scale = pixelScale();
    const Size out = outputSize();
    const float kx = out.width / design_.width, ky = out.height / design_.height;
    vertices_.clear();
    indices_.clear();
    for (const DrawCommand& cmd : list.commands()) {
        if (cmd.quads.empty()) continue;
        if (cullOffscreen_ &&
            !reaches(cmd, design_.height, kx, ky, 0.0f, 0.0f, out.width, out.height)) {
            continue;
        }
        if (clipped_ && !reaches(cmd, design_.height, kx, ky, static_cast<float>(clip_.x),
                                 static_cast<float>(clip_.y), static_cast<float>(clip_.x + clip_.w),
                                 static_cast<float>(clip_.y + clip_.h))) {
            // Nothing of it is repainted; its texture is still in use.
            textures_.get(cmd.texture, frame_, scale);
            continue;
        }
        bool opaqueImage = false;
        SDL_Texture* tex = textures_.get(cmd.texture, frame_, scale, &opaqueImage);
        const bool solid = cmd.texture.kind == TextureKey::Kind::Solid;
        if (!tex && !solid) continue;
        // What a quad covers fully needs no blending: an opaque image or a
        // solid colour at full alpha.
        const bool opaqueSource = solid || opaqueImage;
        auto modeOf = [opaqueSource](const Quad& q) {
            if (q.additive) return SDL_BLENDMODE_ADD;
            return opaqueSource && q.color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
        };
        SDL_BlendMode mode = modeOf(cmd.quads.front());
        for (const Quad& q : cmd.quads) {
            if (const SDL_BlendMode m = modeOf(q); m != mode) {
                flushBatch(tex, mode);
                mode = m;
            }
            const int base = static_cast<int>(vertices_.size());
            for (int i = 0; i < 4; ++i) {
                const SDL_FPoint pos{q.corner[i].x * kx, (design_.height - q.corner[i].y) * ky};
                vertices_.push_back(SDL_Vertex{pos, toSdl(q.color), {q.uv[i].x, q.uv[i].y}});
            }
            // SDL 2.26's software renderer crashes on two triangles that form an
            // axis-aligned rectangle when they share the diagonal running from the
            // screen's bottom left to its top right. Split such quads along the
            // other diagonal; any split draws the same pixels.
            const SDL_FPoint& p0 = vertices_[base].position;
            const SDL_FPoint& p2 = vertices_[base + 2].position;
            if ((p2.x - p0.x) * (p2.y - p0.y) < 0.0f) {
                indices_.insert(indices_.end(),
                                {base, base + 1, base + 3, base + 1, base + 2, base + 3});
            } else {
                indices_.insert(indices_.end(),
                                {base, base + 1, base + 2, base, base + 2, base + 3});
            }
        }
        flushBatch(tex, mode);
    }
}

void Renderer::fillRect(const Rect& r, Color4B color) {
    // Corners run from the bottom left through the bottom right, in design space with y up. The
    // solid key makes drawList draw the colour without a texture.
    Quad q;
    q.corner[0] = {r.minX(), r.minY()};
    q.corner[1] = {r.maxX(), r.minY()};
    q.corner[2] = {r.maxX(), r.maxY()};
    q.corner[3] = {r.minX(), r.maxY()};
    q.color = color;
    RenderList list;
    list.add(TextureKey{TextureKey::Kind::Solid, {}, {}, 0.0f}, q);
    drawList(list);
}

Size Renderer::measureText(const std::string& fontFile, float fontSize, const std::string& text) {
    // The engine:: prefix is needed: without it the name would find this member again.
    return engine::measureText(fontFile, fontSize, text);
}

void Renderer::drawText(const std::string& fontFile, float fontSize, const std::string& text,
                        Vec2 centre, Color4B color) {
    if (text.empty()) return;
    const Size s = measureText(fontFile, fontSize, text);
    if (s.width <= 0 || s.height <= 0) return;
    // The text's box, moved so that its middle lies on `centre`.
    Affine place;
    // A text of 80 x 20 centred on (512, 384) gets its lower left corner at (472, 374).
    place.tx = centre.x - s.width * 0.5f;
    place.ty = centre.y - s.height * 0.5f;
    RenderList list;
    list.add(TextureKey{TextureKey::Kind::Text, fontFile, text, fontSize},
             makeQuad(place, s, color));
    drawList(list);
}

SDL_Surface* Renderer::readPixels() const {
    const Size out = outputSize();
    const int w = static_cast<int>(out.width), h = static_cast<int>(out.height);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) !=
        0) {
        engine::log("reading the frame's pixels failed: %s", SDL_GetError());
        SDL_FreeSurface(s);
        return nullptr;
    }
    // A screenshot is opaque whatever the back buffer's alpha holds.
    for (int y = 0; y < h; ++y) {
        auto* row = static_cast<uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
        // Byte 3 of each RGBA32 pixel is the alpha; the row start uses pitch since rows may be
        // padded.
        for (int x = 0; x < w; ++x) row[x * 4 + 3] = 255;
    }
    return s;
}

bool Renderer::savePng(const std::string& file) const {
    SDL_Surface* s = readPixels();
    if (!s) return false;
    // readPixels delivers RGBA32, the one format writeOpaquePng accepts. The surface is freed
    // whether or not the write succeeds.
    const bool ok = writeOpaquePng(s, file);
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace engine::sdl
