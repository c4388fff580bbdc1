// Full screen on a real X server (Xvfb), with no window manager and with
// openbox: F11 makes the window cover the display, the game's 4:3 box is
// letterboxed inside it and all of it is on the screen (checked on the
// screen's own pixels, not on the engine's idea of its size); F11 again gives
// the earlier window back. Also from a window that opened in full screen.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/backend/sdl/window_loop.h"
#include "engine/engine.h"
#include "tests/window/window_support.h"

// Xlib last: its macros (None, Status, ...) would clash with names above.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using namespace tovimo::test;

constexpr int kScreenW = 1600, kScreenH = 900;  // 16:9, so full screen has side bars
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kGreen{20, 200, 20};
constexpr Rgb kRed{220, 20, 20};
constexpr Rgb kBlue{20, 40, 220};

// A rectangle on the screen, in pixels.
struct Place {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Place&) const = default;
    friend std::ostream& operator<<(std::ostream& os, const Place& r) {
        return os << r.w << "x" << r.h << "+" << r.x << "+" << r.y;
    }
};

pid_t spawn(const std::vector<std::string>& argv, const std::string& display, int keepFd = -1) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 1);
    dup2(null, 2);
    for (int fd = 3; fd < 256; ++fd)
        if (fd != keepFd) close(fd);
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

void stop(pid_t& pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

// An X server of its own on a free display, with a window manager if asked.
class XServer {
public:
    bool start(bool withWindowManager) {
        int fds[2];
        if (pipe(fds) != 0) return false;
        xvfb_ = spawn(
            {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
             std::to_string(kScreenW) + "x" + std::to_string(kScreenH) + "x24", "-nolisten", "tcp"},
            "", fds[1]);
        close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        while (poll(&p, 1, 20000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) return false;
        name_ = ":" + number;
        x_ = XOpenDisplay(name_.c_str());
        if (!x_) return false;
        if (!withWindowManager) return true;
        wm_ = spawn({"openbox"}, name_);
        // Up once it has named its check window on the root...
        const Atom check = XInternAtom(x_, "_NET_SUPPORTING_WM_CHECK", False);
        const bool named = waitFor([&] {
            Atom type = 0;
            int format = 0;
            unsigned long n = 0, after = 0;
            unsigned char* data = nullptr;
            XGetWindowProperty(x_, DefaultRootWindow(x_), check, 0, 1, False, AnyPropertyType,
                               &type, &format, &n, &after, &data);
            if (data) XFree(data);
            return n == 1;
        });
        return named && windowManagerShowsWindows();
    }
    ~XServer() {
        if (x_) XCloseDisplay(x_);
        stop(wm_);
        stop(xvfb_);
    }
    const std::string& name() const { return name_; }

    // Where the window's drawing area really is on the screen.
    Place placeOf(Window w) const {
        XWindowAttributes a{};
        XGetWindowAttributes(x_, w, &a);
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(x_, w, DefaultRootWindow(x_), 0, 0, &x, &y, &child);
        return {x, y, a.width, a.height};
    }
    // What the screen shows at (x, y).
    Rgb pixel(int x, int y) const {
        XImage* image = XGetImage(x_, DefaultRootWindow(x_), x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return {-1, -1, -1};
        const unsigned long v = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return {static_cast<int>((v >> 16) & 0xff), static_cast<int>((v >> 8) & 0xff),
                static_cast<int>(v & 0xff)};
    }
    // Polls `done` (pumping nothing: the X server works on its own) every
    // 10 ms, by default for up to 10 s of wall time: the server and the
    // window manager are not on the game's clock.
    static bool waitFor(const std::function<bool()>& done, int polls = 1000) {
        for (int i = 0; i < polls; ++i) {
            if (done()) return true;
            usleep(10000);
        }
        return false;
    }

private:
    // ...and once it shows the windows it is asked to. openbox names its
    // check window before it has finished starting, and a window mapped in
    // that gap is never shown (SDL then waits for it for ever): a small
    // window of our own is mapped, and mapped again, until it is shown.
    bool windowManagerShowsWindows() {
        const Window probe = XCreateSimpleWindow(x_, DefaultRootWindow(x_), 0, 0, 8, 8, 0, 0, 0);
        bool shown = false;
        for (int attempt = 0; attempt < 20 && !shown; ++attempt) {
            XMapWindow(x_, probe);
            XSync(x_, False);
            shown = waitFor(
                [&] {
                    XWindowAttributes a{};
                    return XGetWindowAttributes(x_, probe, &a) && a.map_state == IsViewable;
                },
                50);
        }
        XDestroyWindow(x_, probe);
        XSync(x_, False);
        return shown;
    }

    pid_t xvfb_ = -1, wm_ = -1;
    std::string name_;
    Display* x_ = nullptr;
};

// The 4:3 box letterboxed into `area`, as the test works it out.
Place letterbox(const Place& area) {
    const double fit = std::min(area.w / 1024.0, area.h / 768.0);
    const int w = static_cast<int>(std::lround(1024 * fit)),
              h = static_cast<int>(std::lround(768 * fit));
    return {area.x + (area.w - w) / 2, area.y + (area.h - h) / 2, w, h};
}

struct FullscreenCase {
    const char* name;
    bool windowManager;
    bool opensFullscreen;
};

void PrintTo(const FullscreenCase& c, std::ostream* os) {
    *os << c.name;
}

class Fullscreen : public ::testing::TestWithParam<FullscreenCase> {
protected:
    void SetUp() override {
        ASSERT_EQ(std::system("command -v Xvfb >/dev/null"), 0)
            << "Xvfb is needed (scripts/setup installs xvfb)";
        if (GetParam().windowManager) {
            ASSERT_EQ(std::system("command -v openbox >/dev/null"), 0)
                << "openbox is needed (scripts/setup installs it)";
        }
        ASSERT_TRUE(server_.start(GetParam().windowManager)) << "the X server did not start";
        setenv("DISPLAY", server_.name().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);

        // The design: green, a red square in the top left corner and a blue
        // one in the bottom right (where the level screen's cards and the
        // gear end), each 64 design points.
        const std::string dir = useAsAssetFolder(folder_);
        writeSolidPng(dir + "/green.png", 16, 16, kGreen);
        writeSolidPng(dir + "/red.png", 16, 16, kRed);
        writeSolidPng(dir + "/blue.png", 16, 16, kBlue);
        engine::Director& director = engine::Director::instance();
        director.reset();
        view_ = &director.view();
        engine::Scene* scene = engine::Scene::create();
        const auto put = [scene](const char* file, float x, float y, float w, float h) {
            engine::Sprite* s = engine::Sprite::create(file);
            s->setPosition(x, y);
            s->setScale(w / 16, h / 16);
            scene->addChild(s);
        };
        put("green.png", 512, 384, 1024, 768);
        put("red.png", 32, 736, 64, 64);
        put("blue.png", 992, 32, 64, 64);
        director.runWithScene(scene);
    }
    void TearDown() override {
        engine::Director::instance().reset();
        engine::drainAutoreleasePool();
    }

    // The window's real place; the engine's sizes, and the screen's pixels,
    // agree with the design letterboxed into it.
    void expectShownIn(engine::sdl::Window& window, const Place& place, const char* when) {
        SCOPED_TRACE(when);
        const engine::Size size = window.size();
        EXPECT_EQ(size.width, place.w) << "the window's size as the loop sees it";
        EXPECT_EQ(size.height, place.h);
        Place box = letterbox(place);
        const engine::Rect engineBox = window.designBox();
        EXPECT_EQ((Place{static_cast<int>(engineBox.origin.x), static_cast<int>(engineBox.origin.y),
                         static_cast<int>(engineBox.size.width),
                         static_cast<int>(engineBox.size.height)}),
                  (Place{box.x - place.x, box.y - place.y, box.w, box.h}))
            << "the design's box on the window";
        EXPECT_EQ(view_->frameSize().width, box.w) << "the view's frame is the box";
        EXPECT_EQ(view_->frameSize().height, box.h);

        const auto at = [&](float dx, float dy) {  // design point -> screen pixel
            return std::pair{
                box.x + static_cast<int>(dx * static_cast<float>(box.w) / 1024),
                box.y + static_cast<int>((768 - dy) * static_cast<float>(box.h) / 768)};
        };
        struct Probe {
            const char* what;
            std::pair<int, int> xy;
            Rgb colour;
        };
        std::vector<Probe> probes = {
            {"top left corner", at(32, 736), kRed},
            {"bottom right corner", at(992, 32), kBlue},
            {"middle", at(512, 384), kGreen},
            {"right edge", at(1020, 384), kGreen},
        };
        if (box.x - place.x >= 8) {
            probes.push_back({"left bar", {place.x + (box.x - place.x) / 2, box.y + 100}, kBlack});
            probes.push_back(
                {"right bar", {box.x + box.w + (box.x - place.x) / 2, box.y + 100}, kBlack});
        }
        for (const Probe& p : probes) {
            EXPECT_LE(colourDistance(server_.pixel(p.xy.first, p.xy.second), p.colour), 40)
                << p.what << " at screen (" << p.xy.first << ", " << p.xy.second << ")";
        }
    }

    XServer server_;
    TempFolder folder_;
    engine::View* view_ = nullptr;
};

TEST_P(Fullscreen, F11CoversTheDisplayWithTheWholeDesignAndGivesTheWindowBack) {
    const FullscreenCase& c = GetParam();
    engine::sdl::WindowOptions options;
    options.title = "fullscreen test";
    options.fullscreen = c.opensFullscreen;
    [[maybe_unused]] const ForeignAllocationsIgnored ignored;
    std::unique_ptr<engine::sdl::Window> window = engine::sdl::Window::open(options);
    ASSERT_TRUE(window);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(window->sdlWindow(), &info));
    ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
    const Window xw = info.info.x11.window;
    const Place display{0, 0, kScreenW, kScreenH};

    // Each step waits for the window to be where it should, and to stay
    // there for a few frames (the server and the window manager move it in
    // their own time), checks, and presses F11.
    struct Step {
        const char* when;
        bool full;
    };
    const std::vector<Step> steps =
        c.opensFullscreen
            ? std::vector<Step>{{"opened in full screen", true},
                                {"after F11", false},
                                {"after F11 again", true}}
            : std::vector<Step>{
                  {"opened in a window", false}, {"after F11", true}, {"after F11 again", false}};
    Place windowed{0, 0, 0, 0}, last{0, 0, 0, 0};
    size_t step = 0;
    int framesThere = 0;
    Uint64 stepStarted = SDL_GetTicks64();
    engine::sdl::LoopHooks hooks;
    hooks.beforeFrame = [&](double) {
        const Place place = server_.placeOf(xw);
        const bool full = steps[step].full;
        const bool there =
            full ? place == display
                 : (windowed.w > 0 ? place == windowed : place.w > 0 && !(place == display));
        framesThere = there && place == last ? framesThere + 1 : 0;
        last = place;
        if (framesThere < 5) {
            if (SDL_GetTicks64() - stepStarted > 10000) {
                ADD_FAILURE() << steps[step].when << ": the window stays at " << place
                              << (full ? ", not on the whole display" : ", not where it was");
                window->requestQuit();
            }
            return;
        }
        expectShownIn(*window, place, steps[step].when);
        if (!full) {
            // A window that opened in full screen comes back at the size it
            // was asked for (1024 x 768 fits the display), centred.
            if (c.opensFullscreen && windowed.w == 0) {
                EXPECT_EQ(place.w, 1024);
                EXPECT_EQ(place.h, 768);
            }
            windowed = place;
        }
        if (++step == steps.size()) return window->requestQuit();
        framesThere = 0;
        stepStarted = SDL_GetTicks64();
        SDL_Event f11{};
        f11.type = SDL_KEYDOWN;
        f11.key.keysym.sym = SDLK_F11;
        window->handleEvent(f11, hooks);
    };
    window->run(hooks);
    EXPECT_EQ(step, steps.size()) << "stopped at: " << steps[std::min(step, steps.size() - 1)].when;
}

INSTANTIATE_TEST_SUITE_P(Screens, Fullscreen,
                         ::testing::Values(FullscreenCase{"NoWindowManager", false, false},
                                           FullscreenCase{"Openbox", true, false},
                                           FullscreenCase{"NoWindowManagerOpenedFull", false, true},
                                           FullscreenCase{"OpenboxOpenedFull", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
