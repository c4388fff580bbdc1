// Whole frames through the SDL renderer: transitions, batching, the texture
// cache across scene replacement, and text.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/backend/sdl/offscreen_shot.h"
#include "engine/backend/sdl/ttf_text.h"
#include "engine/backend/sdl/window_loop.h"
#include "engine/engine.h"
#include "tests/support/headless_run.h"
#include "tests/window/window_support.h"

namespace {

using namespace tovimo::test;

constexpr Rgb kRed{220, 20, 20};
constexpr Rgb kBlue{20, 40, 220};
constexpr Rgb kGreen{20, 200, 20};
constexpr Rgb kBlack{0, 0, 0};

Rgb times(Rgb c, double k) {
    return {static_cast<int>(c.r * k), static_cast<int>(c.g * k), static_cast<int>(c.b * k)};
}

class Frames : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = useAsAssetFolder(folder_);
        writeSolidPng(dir_ + "/red.png", 16, 16, kRed);
        writeSolidPng(dir_ + "/blue.png", 16, 16, kBlue);
        writeSolidPng(dir_ + "/green.png", 16, 16, kGreen);
    }
    void TearDown() override {
        kept_.clear();
        engine::drainAutoreleasePool();
    }
    // A scene filled with one image stretched over the whole design space.
    engine::Scene* fullScene(const std::string& file) {
        engine::Scene* scene = engine::Scene::create();
        kept_.push_back(scene->shared_from_this());
        engine::Sprite* s = engine::Sprite::create(file);
        s->setPosition(512, 384);
        s->setScale(1024.0f / 16, 768.0f / 16);
        scene->addChild(s);
        return scene;
    }
    TempFolder folder_;
    std::string dir_;
    std::vector<engine::NodePtr> kept_;
};

// Sample points (pixels, origin top left): one per quarter of the screen,
// named by the clock hours they lie between.
struct Probe {
    const char* where;
    int x, y;
};
constexpr Probe kTopRight{"12-3", 768, 192};
constexpr Probe kBottomRight{"3-6", 768, 576};
constexpr Probe kBottomLeft{"6-9", 256, 576};
constexpr Probe kTopLeft{"9-12", 256, 192};

struct TransitionCase {
    engine::TransitionKind kind;
    float progress;
    Rgb topRight, bottomRight, bottomLeft, topLeft;
};

TEST_F(Frames, TransitionsShowTheRightSceneInTheRightPlace) {
    const Rgb halfRed = times(kRed, 0.5), halfBlue = times(kBlue, 0.5);
    using K = engine::TransitionKind;
    const TransitionCase cases[] = {
        // Fade: the old scene darkens over the first half, the new one
        // brightens over the second, black in the middle.
        {K::Fade, 0.25f, halfRed, halfRed, halfRed, halfRed},
        {K::Fade, 0.5f, kBlack, kBlack, kBlack, kBlack},
        {K::Fade, 0.75f, halfBlue, halfBlue, halfBlue, halfBlue},
        // Radial: the new scene shows through a clockwise sector from 12.
        {K::RadialCW, 0.0f, kRed, kRed, kRed, kRed},
        {K::RadialCW, 0.25f, kBlue, kRed, kRed, kRed},
        {K::RadialCW, 0.5f, kBlue, kBlue, kRed, kRed},
        {K::RadialCW, 0.75f, kBlue, kBlue, kBlue, kRed},
        {K::RadialCW, 0.99f, kBlue, kBlue, kBlue, kBlue},
    };
    engine::Scene* outgoing = fullScene("red.png");
    engine::Scene* incoming = fullScene("blue.png");
    Canvas canvas;
    for (const TransitionCase& c : cases) {
        engine::FrameInfo frame{incoming, outgoing, c.kind, c.progress};
        canvas.renderer().drawFrame(frame);
        const std::pair<Probe, Rgb> probes[] = {{kTopRight, c.topRight},
                                                {kBottomRight, c.bottomRight},
                                                {kBottomLeft, c.bottomLeft},
                                                {kTopLeft, c.topLeft}};
        for (const auto& [p, want] : probes) {
            EXPECT_LE(colourDistance(canvas.at(p.x, p.y), want), 8)
                << (c.kind == K::Fade ? "fade" : "radial") << " at " << c.progress << ", "
                << p.where;
        }
    }
}

TEST_F(Frames, RadialSectorStartsAtTwelveAndTurnsClockwise) {
    engine::Scene* outgoing = fullScene("red.png");
    engine::Scene* incoming = fullScene("blue.png");
    Canvas canvas;
    // 30 degrees: just right of 12 o'clock is new, just left of it is old.
    canvas.renderer().drawFrame({incoming, outgoing, engine::TransitionKind::RadialCW, 1.0f / 12});
    EXPECT_LE(colourDistance(canvas.at(530, 40), kBlue), 8);
    EXPECT_LE(colourDistance(canvas.at(494, 40), kRed), 8);
    EXPECT_LE(colourDistance(canvas.at(750, 40), kRed), 8) << "past 30 degrees is still old";
}

TEST_F(Frames, ConsecutiveQuadsOfOneTextureShareOneDrawCall) {
    engine::Scene* scene = engine::Scene::create();
    kept_.push_back(scene->shared_from_this());
    const char* files[] = {"red.png", "red.png", "red.png", "blue.png", "red.png"};
    float x = 100;
    for (const char* f : files) {
        engine::Sprite* s = engine::Sprite::create(f);
        s->setPosition(x, 300);
        x += 40;
        scene->addChild(s);
    }
    Canvas canvas;
    canvas.renderer().drawFrame({scene, nullptr, engine::TransitionKind::None, 1.0f});
    EXPECT_EQ(canvas.renderer().lastDrawCalls(), 3);
}

TEST_F(Frames, ReplacingTheSceneReleasesTexturesOnlyTheOldSceneUsed) {
    engine::Scene* first = engine::Scene::create();
    kept_.push_back(first->shared_from_this());
    for (const char* f : {"red.png", "green.png"}) {
        engine::Sprite* s = engine::Sprite::create(f);
        s->setPosition(100, 100);
        first->addChild(s);
    }
    engine::Scene* second = fullScene("blue.png");
    engine::Sprite* shared = engine::Sprite::create("green.png");
    shared->setPosition(300, 300);
    second->addChild(shared);

    Canvas canvas;
    engine::sdl::Renderer& r = canvas.renderer();
    r.drawFrame({first, nullptr, engine::TransitionKind::None, 1.0f});
    EXPECT_EQ(r.textures().size(), 2u);
    r.drawFrame({second, nullptr, engine::TransitionKind::None, 1.0f});
    r.drawFrame({second, nullptr, engine::TransitionKind::None, 1.0f});
    EXPECT_EQ(r.textures().size(), 2u) << "red goes; green and blue stay";
    EXPECT_TRUE(r.textures().get({engine::TextureKey::Kind::Image, "green.png", {}, 0}, 0));

    // Through a transition: nothing goes while both scenes show.
    engine::Scene* third = fullScene("red.png");
    r.drawFrame({third, second, engine::TransitionKind::RadialCW, 0.5f});
    r.drawFrame({third, second, engine::TransitionKind::RadialCW, 0.9f});
    EXPECT_EQ(r.textures().size(), 3u);
    r.drawFrame({third, nullptr, engine::TransitionKind::None, 1.0f});
    r.drawFrame({third, nullptr, engine::TransitionKind::None, 1.0f});
    EXPECT_EQ(r.textures().size(), 1u);
}

// Culling skips a draw command only when none of its quads reaches into the
// output: the frame's pixels are the same as without it, and only what shows
// is loaded.
TEST_F(Frames, CullingSkipsOnlyWhatLiesWhollyOutsideTheOutput) {
    struct Case {
        const char* where;
        float x, y;  // the 16 x 16 sprite's centre, design space
        bool shown;  // some of it is on the screen
        int px, py;  // a pixel (origin top left) it covers when shown
    };
    const Case cases[] = {
        {"middle", 512, 384, true, 512, 384},
        {"left edge, touching", -8, 384, false, 0, 0},
        {"left edge, 4 px in", -4, 384, true, 1, 384},
        {"right edge, touching", 1032, 384, false, 0, 0},
        {"right edge, 4 px in", 1028, 384, true, 1022, 384},
        {"bottom edge, touching", 512, -8, false, 0, 0},
        {"bottom edge, 4 px in", 512, -4, true, 512, 766},
        {"top edge, touching", 512, 776, false, 0, 0},
        {"top edge, 4 px in", 512, 772, true, 512, 1},
        {"a page far to the right", 11720, 384, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        engine::Scene* scene = engine::Scene::create();
        kept_.push_back(scene->shared_from_this());
        engine::Sprite* s = engine::Sprite::create("red.png");
        s->setPosition(c.x, c.y);
        scene->addChild(s);
        Canvas plain, culled;
        culled.renderer().setCullOffscreen(true);
        for (Canvas* canvas : {&plain, &culled}) {
            canvas->renderer().drawFrame({scene, nullptr, engine::TransitionKind::None, 1.0f});
            SDL_RenderPresent(canvas->renderer().sdl());
        }
        EXPECT_EQ(culled.renderer().textures().made(), c.shown ? 1u : 0u);
        const SDL_Surface* a = plain.surface();
        const SDL_Surface* b = culled.surface();
        EXPECT_EQ(std::memcmp(a->pixels, b->pixels, static_cast<std::size_t>(a->pitch) * a->h), 0)
            << "culling changed the frame's pixels";
        if (c.shown) {
            EXPECT_LE(colourDistance(culled.at(c.px, c.py), kRed), 8);
        }
    }
}

// Headless shots share one renderer: a second shot of the same frame loads
// nothing, the image far off the screen is never loaded, and once another
// scene is shot only its textures are kept. Every shot is an opaque PNG of
// the frame.
TEST_F(Frames, OffscreenShotsKeepOnlyTheLastShotsTextures) {
    engine::Director& director = engine::Director::instance();
    director.reset();
    engine::Scene* scene = fullScene("red.png");
    engine::Sprite* away = engine::Sprite::create("blue.png");
    away->setPosition(11720, 384);
    scene->addChild(away);
    director.runWithScene(scene);
    director.stepFrame(1.0 / 60.0);

    engine::sdl::OffscreenShot shooter;
    const auto expectShot = [&](const std::string& name, Rgb colour) {
        SCOPED_TRACE(name);
        const std::string file = dir_ + "/" + name;
        ASSERT_TRUE(shooter.shoot(file));
        SDL_Surface* png = IMG_Load(file.c_str());
        ASSERT_NE(png, nullptr);
        SDL_Surface* rgb = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(png);
        ASSERT_NE(rgb, nullptr);
        EXPECT_EQ(rgb->w, 1024);
        EXPECT_EQ(rgb->h, 768);
        const auto* px = static_cast<const uint8_t*>(rgb->pixels) +
                         std::ptrdiff_t{384} * rgb->pitch + std::ptrdiff_t{512} * 4;
        EXPECT_LE(colourDistance({px[0], px[1], px[2]}, colour), 8);
        EXPECT_EQ(px[3], 255) << "shots are opaque";
        SDL_FreeSurface(rgb);
    };
    const struct {
        const char* name;
        std::size_t made;
    } redShots[] = {{"first.png", 1}, {"second.png", 0}};
    for (const auto& shot : redShots) {
        expectShot(shot.name, kRed);
        EXPECT_EQ(shooter.texturesOfLastShot(), shot.made) << shot.name;
        EXPECT_EQ(shooter.texturesKept(), 1u) << "red.png only";
    }
    director.replaceScene(fullScene("green.png"));
    director.stepFrame(1.0 / 60.0);
    expectShot("third.png", kGreen);
    EXPECT_EQ(shooter.texturesOfLastShot(), 1u);
    EXPECT_EQ(shooter.texturesKept(), 1u) << "green.png only";
    director.reset();
}

TEST(Keys, DesktopKeysMapToTheEngineCodes) {
    using engine::KeyCode;
    const std::pair<SDL_Keycode, KeyCode> table[] = {
        {SDLK_ESCAPE, KeyCode::Back},  {SDLK_BACKSPACE, KeyCode::Back},
        {SDLK_AC_BACK, KeyCode::Back}, {SDLK_RETURN, KeyCode::Enter},
        {SDLK_a, KeyCode::A},          {SDLK_z, static_cast<KeyCode>(124 + 25)},
        {SDLK_0, KeyCode::Digit0},     {SDLK_9, static_cast<KeyCode>(76 + 9)},
        {SDLK_LEFT, KeyCode::Left},    {SDLK_F5, KeyCode::Other},
    };
    for (const auto& [sdl, code] : table) {
        EXPECT_EQ(engine::sdl::keyCodeFor(sdl), code) << SDL_GetKeyName(sdl);
    }
    EXPECT_EQ(static_cast<int>(engine::sdl::keyCodeFor(SDLK_ESCAPE)), 6);
}

// A scripted key is pushed as the SDL key that stands for it, which must map
// back to the same key of the game; keys the game has no code for have none.
TEST(Keys, EveryGameKeyHasAnSdlKeyThatMapsBack) {
    using engine::KeyCode;
    std::vector<KeyCode> codes = {KeyCode::Back, KeyCode::Menu,  KeyCode::Enter, KeyCode::Space,
                                  KeyCode::Left, KeyCode::Right, KeyCode::Up,    KeyCode::Down};
    for (int i = 0; i < 26; ++i)
        codes.push_back(static_cast<KeyCode>(static_cast<int>(KeyCode::A) + i));
    for (int i = 0; i < 10; ++i)
        codes.push_back(static_cast<KeyCode>(static_cast<int>(KeyCode::Digit0) + i));
    for (KeyCode code : codes) {
        const SDL_Keycode sdl = engine::sdl::sdlKeyFor(code);
        EXPECT_NE(sdl, SDLK_UNKNOWN) << static_cast<int>(code);
        EXPECT_EQ(engine::sdl::keyCodeFor(sdl), code) << SDL_GetKeyName(sdl);
    }
    EXPECT_EQ(engine::sdl::sdlKeyFor(KeyCode::Back), SDLK_ESCAPE);
    EXPECT_EQ(engine::sdl::sdlKeyFor(KeyCode::Other), SDLK_UNKNOWN);
    EXPECT_EQ(engine::sdl::sdlKeyFor(KeyCode::None), SDLK_UNKNOWN);
}

TEST(Text, LabelsAreDrawnInTheirColourInsideTheirBox) {
    engine::setAssetFolder(bundledAssets());
    // Measured as the shell measures text: with the font's metrics.
    static engine::sdl::TtfTextMeasurer measurer;
    engine::setTextMeasurer(&measurer);
    engine::Scene* scene = engine::Scene::create();
    engine::NodePtr keep = scene->shared_from_this();
    engine::Label* label = engine::Label::createWithTTF("Hello", "Bobbleboddy.ttf", 60);
    ASSERT_NE(label, nullptr);
    label->setPosition(512, 384);
    label->setColor({250, 200, 0});
    scene->addChild(label);
    Canvas canvas;
    canvas.renderer().drawFrame({scene, nullptr, engine::TransitionKind::None, 1.0f});
    const engine::Rect box = label->boundingBox();
    int inkInside = 0, inkOutside = 0;
    for (int py = 0; py < 768; py += 2) {
        for (int px = 0; px < 1024; px += 2) {
            const Rgb c = canvas.at(px, py);
            if (c.r + c.g + c.b < 60) continue;
            const bool in = box.containsPoint(
                {static_cast<float>(px) + 0.5f, 768.0f - (static_cast<float>(py) + 0.5f)});
            if (!in) {
                ++inkOutside;
                continue;
            }
            ++inkInside;
            EXPECT_LE(c.b, c.r / 4 + 8) << "glyphs take the label's colour";
        }
    }
    EXPECT_GT(inkInside, 100);
    EXPECT_EQ(inkOutside, 0);
    engine::drainAutoreleasePool();
}

// A window shows a frame only when it differs from the one shown: counted by
// its presents, frame by frame on the game's clock (SDL's dummy video driver,
// the software renderer, a window no one sees).
class Resting : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        const std::string dir = useAsAssetFolder(folder_);
        writeSolidPng(dir + "/red.png", 16, 16, kRed);
        engine::Director& director = engine::Director::instance();
        director.reset();
        scene_ = engine::Scene::create();
        dot_ = engine::Sprite::create("red.png");
        dot_->setPosition(100, 100);
        scene_->addChild(dot_);
        director.runWithScene(scene_);
        engine::sdl::WindowOptions options;
        options.title = "resting";
        options.width = 320;
        options.height = 240;
        window_ = engine::sdl::Window::open(options);
        ASSERT_TRUE(window_);
        window_->setFixedFrameTime(1.0 / 60);
        director.setDrawHook(
            [this](const engine::FrameInfo& f) { window_->renderer().drawFrame(f); });
        // The window settles: its first frames are all shown.
        frames(engine::sdl::Window::kSettleFrames + 1);
    }
    void TearDown() override {
        window_.reset();
        engine::Director::instance().reset();
        engine::drainAutoreleasePool();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(window_->stepFrame(hooks_));
    }
    // Which of the next n frames were shown (1) or not (0).
    std::string shown(int n) {
        std::string out;
        for (int i = 0; i < n; ++i) {
            const uint64_t before = window_->presents();
            EXPECT_TRUE(window_->stepFrame(hooks_));
            out += window_->presents() > before ? '1' : '0';
        }
        return out;
    }
    void tapAt(engine::Vec2 design) {
        const engine::Vec2 view = engine::Director::instance().view().designToView(design);
        const engine::Vec2 origin = window_->designBox().origin;
        for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            e.button.windowID = SDL_GetWindowID(window_->sdlWindow());
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.x = static_cast<Sint32>(view.x + origin.x);
            e.button.y = static_cast<Sint32>(view.y + origin.y);
            SDL_PushEvent(&e);
        }
    }
    TempFolder folder_;
    engine::Scene* scene_ = nullptr;
    engine::Sprite* dot_ = nullptr;
    std::unique_ptr<engine::sdl::Window> window_;
    engine::sdl::LoopHooks hooks_;
};

TEST_F(Resting, AStillScreenShowsNothingUntilSomethingChanges) {
    EXPECT_EQ(shown(120), std::string(120, '0')) << "nothing moves: nothing is shown";

    // A timer that moves the dot shows exactly the frame it fires in.
    dot_->scheduleOnce(
        "move", [this](float) { dot_->setPosition(200, 100); }, 0.25);
    EXPECT_EQ(shown(30), std::string(14, '0') + "1" + std::string(15, '0'));

    // A running action shows every frame it changes, then the screen rests.
    dot_->runAction(engine::act::moveBy(0.25, {60, 0}));
    const std::string moving = shown(45);
    EXPECT_EQ(moving.substr(0, 14), std::string(14, '1')) << moving;
    EXPECT_EQ(moving.substr(20), std::string(25, '0')) << moving;

    // A tap is handled in the next frame, and that frame shows what it changed.
    engine::TouchListener fade;
    fade.onBegan = [this](const engine::Touch&) {
        dot_->setOpacity(128);
        return true;
    };
    engine::EventDispatcher::instance().addTouchListener(dot_, fade);
    tapAt({200, 300});
    EXPECT_EQ(shown(10), "1000000000");

    // A tap that changes nothing shows nothing.
    tapAt({200, 300});
    EXPECT_EQ(shown(10), std::string(10, '0'));
}

TEST_F(Resting, AnExposedWindowIsDrawnAgainUntilItSettles) {
    ASSERT_EQ(shown(10), std::string(10, '0'));
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_EXPOSED;
    e.window.windowID = SDL_GetWindowID(window_->sdlWindow());
    SDL_PushEvent(&e);
    const int settle = engine::sdl::Window::kSettleFrames;
    EXPECT_EQ(shown(settle + 10), std::string(settle, '1') + std::string(10, '0'));
}

// A frame that changed in places repaints only the rectangle around what
// changed; the window must then show what a whole repaint shows. The scene
// has layers that overlap the changes: an opaque ground, a half-transparent
// veil over part of it, the dot, the director's overlay and a list the
// window's overlay hook draws over all of it.
TEST_F(Resting, APartialRepaintShowsWhatAWholeOneShows) {
    const std::string dir = useAsAssetFolder(folder_);
    writeSolidPng(dir + "/blue.png", 16, 16, kBlue);
    writeSolidPng(dir + "/green.png", 16, 16, kGreen);
    engine::Sprite* ground = engine::Sprite::create("blue.png");
    ground->setPosition(512, 384);
    ground->setScale(50.0f);
    scene_->addChild(ground, -2);
    engine::Sprite* veil = engine::Sprite::create("green.png");
    veil->setPosition(160, 140);
    veil->setScale(12.0f);
    veil->setOpacity(128);
    scene_->addChild(veil, -1);
    engine::Sprite* pulse = engine::Sprite::create("green.png");
    pulse->setPosition(600, 500);
    scene_->addChild(pulse);
    engine::Sprite* card = engine::Sprite::create("blue.png");
    card->setPosition(700, 200);
    card->setScale(4.0f);
    card->setOpacity(200);
    engine::Director::instance().overlay()->addChild(card);
    engine::Rect band{120, 60, 200, 40};
    engine::Color4B bandColor{255, 255, 255, 160};
    hooks_.drawOverlay = [&](engine::sdl::Renderer& r) { r.fillRect(band, bandColor); };
    frames(engine::sdl::Window::kSettleFrames + 1);

    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"the dot moves under the veil", [&] { dot_->setPosition(130, 110); }},
        {"the dot fades", [&] { dot_->setOpacity(90); }},
        {"the dot goes over the veil's edge", [&] { dot_->setPosition(250, 150); }},
        {"the pulse grows", [&] { pulse->setScale(1.8f); }},
        {"the pulse turns", [&] { pulse->setRotation(30.0f); }},
        {"the dot goes down below the veil", [&] { dot_->setLocalZOrder(-2); }},
        {"the overlay's band moves", [&] { band.origin.x = 160; }},
        {"the overlay's band changes colour",
         [&] {
             bandColor = {10, 10, 10, 200};
         }},
        {"the director's overlay's card moves over the pulse",
         [&] { card->setPosition(610, 480); }},
        {"the pulse goes away", [&] { pulse->removeFromParent(); }},
        {"the dot comes back on top", [&] { dot_->setLocalZOrder(5); }},
    };
    engine::sdl::Renderer& r = window_->renderer();
    const SDL_Rect whole{0, 0, 320, 240};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        ASSERT_EQ(shown(1), "1");
        const SDL_Rect part = r.lastRepaint();
        EXPECT_GT(part.w * part.h, 0);
        EXPECT_LT(part.w * part.h, whole.w * whole.h / 2) << "a small change repaints a part";
        SDL_Surface* partial = r.readPixels();
        r.repaintWhole();
        SDL_Surface* full = r.readPixels();
        ASSERT_TRUE(partial && full);
        ASSERT_EQ(partial->h, full->h);
        auto row = [](const SDL_Surface* f, int y) {
            return static_cast<const uint8_t*>(f->pixels) +
                   static_cast<std::ptrdiff_t>(y) * f->pitch;
        };
        int differing = 0;
        for (int y = 0; y < full->h; ++y) {
            differing += std::memcmp(row(partial, y), row(full, y),
                                     static_cast<std::size_t>(full->w) * 4) != 0;
        }
        EXPECT_EQ(differing, 0) << "rows that differ from a whole repaint";
        SDL_FreeSurface(partial);
        SDL_FreeSurface(full);
        EXPECT_EQ(shown(5), "00000") << "and the screen rests again";
    }
}

}  // namespace
