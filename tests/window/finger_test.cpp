// Fingers on the real window (an X server of its own, Xvfb): the game runs in
// this process in an SDL window of three shapes (4:3, 16:10 with side bars,
// a 20:9 phone held sideways, each small enough to draw cheaply), and each tap is an SDL finger
// event as a touch screen sends it (SDL_FINGERDOWN / SDL_FINGERUP with the finger's fraction of the
// window) pushed into SDL's queue, so SDL's renderer maps it as it maps a real screen's. The letter
// keyboard's keys must each speak their own letter, the gear must open the panel and the panel's
// menu entry must lead back to the levels, read from the trace. On a family's desktop with a
// small screen (large targets), every key and answer of each activity, the level screen's
// arrows, card and home button and the settings button are found in the running scene and
// each must be pressed by a finger on its centre. Where a design point is drawn is
// worked out here from the window's size, not by the engine. Frames are on the game's clock (1/60 s
// each), however fast they run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/scene_helpers.h"
#include "engine/app/application.h"
#include "engine/backend/sdl/window_loop.h"
#include "engine/backend/sdl/window_platform.h"
#include "engine/director/director.h"
#include "engine/platform/platform.h"
#include "engine/system/file_utils.h"
#include "engine/system/log.h"
#include "engine/system/phone_log.h"
#include "engine/trace/trace.h"
#include "host/family/family_host.h"
#include "screens/family/family_layer.h"
#include "tests/support/headless_run.h"
#include "tests/window/window_support.h"

// A namespace of its own: the folder's tests build as one source.
namespace finger_test {

using nlohmann::json;
using tovimo::test::TempFolder;

constexpr double kFrame = 1.0 / 60.0;

// An X server of its own on a free display, big enough for every shape.
class XServer {
public:
    bool start() {
        int fds[2];
        if (pipe(fds) != 0) return false;
        pid_ = fork();
        if (pid_ == 0) {
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 1);
            dup2(null, 2);
            for (int fd = 3; fd < 256; ++fd)
                if (fd != fds[1]) close(fd);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1400x1000x24",
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        while (poll(&p, 1, 20000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) return false;
        name_ = ":" + number;
        return true;
    }
    ~XServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

// The letter keys' centres on the letter keyboard, A to Z (design points),
// from the activity's dump.
constexpr engine::Vec2 kLetterKeys[26] = {
    {258, 298}, {364, 296}, {468, 296}, {572, 297}, {681, 296}, {783, 298}, {202, 247},
    {309, 244}, {413, 244}, {517, 245}, {622, 246}, {734, 247}, {841, 250}, {189, 199},
    {297, 196}, {410, 194}, {517, 192}, {628, 193}, {743, 194}, {851, 196}, {245, 150},
    {366, 146}, {482, 144}, {588, 144}, {705, 146}, {820, 147}};
// The keys tried here (each one costs half a second of the game's clock
// and its frames): both ends of each row, where a shifted touch misses
// first, and one in the middle of each. The browser's check taps them all.
constexpr int kKeysTried[] = {0, 2, 5, 6, 9, 12, 13, 16, 19, 20, 23, 25};
constexpr engine::Vec2 kGear{80, 700};
// The panel's menu entry once the panel is open, and the level button.
constexpr engine::Vec2 kMenuEntry{80, 600};
constexpr engine::Vec2 kLevelButton{530, 384};
constexpr engine::Vec2 kPlay{400, 250};

struct WindowShape {
    const char* name;
    int w, h;
};

class Fingers : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(std::system("command -v Xvfb >/dev/null"), 0)
            << "Xvfb is needed (scripts/setup installs xvfb)";
        ASSERT_TRUE(server_.start()) << "the X server did not start";
        setenv("DISPLAY", server_.name().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        // Frames as fast as they are drawn: Xvfb's swaps would pace them.
        SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
        engine::setLogToStderr(false);
        engine::setAndroidDebugLogToStderr(false);
        trace_ = data_.path() + "/trace.jsonl";
        ASSERT_TRUE(engine::trace::open(trace_));
        engine::setAssetFolder(tovimo::test::bundledAssets());
        platform_ = std::make_unique<engine::sdl::WindowPlatform>(platformParts());
        engine::sdl::WindowOptions wo;
        wo.title = "fingers";
        // Small windows draw cheaply; the shapes are what matter.
        wo.width = 800;
        wo.height = 600;
        window_ = engine::sdl::Window::open(wo);
        ASSERT_TRUE(window_) << "no window";
        window_->setFixedFrameTime(kFrame);
        platform_->attach(*window_, hooks_);
        engine::installPlatform(platform_.get());
        ASSERT_TRUE(engine::runStartupHook());
        ASSERT_TRUE(engine::startApplication());
    }
    void TearDown() override {
        engine::trace::close();
        engine::installPlatform(nullptr);
    }
    // The platform's settings folder, host and screen: no host of its own
    // and a screen of unknown size (the ordinary layout).
    virtual engine::sdl::WindowPlatform::Parts platformParts() {
        return {data_.path() + "/data", {1024, 768}, false, nullptr};
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(window_->stepFrame(hooks_));
    }
    void seconds(double s) { frames(static_cast<int>(std::lround(s / kFrame))); }

    // Sizes the window and runs frames until it has taken the size.
    void resize(const WindowShape& shape) {
        SDL_SetWindowSize(window_->sdlWindow(), shape.w, shape.h);
        for (int i = 0; i < 300; ++i) {
            frames(1);
            const engine::Size s = window_->size();
            if (static_cast<int>(s.width) == shape.w && static_cast<int>(s.height) == shape.h)
                break;
        }
        const engine::Size s = window_->size();
        ASSERT_EQ(static_cast<int>(s.width), shape.w) << shape.name;
        ASSERT_EQ(static_cast<int>(s.height), shape.h) << shape.name;
        frames(2);
    }

    // Where design point `d` is drawn on the window, as a fraction of it:
    // the 4:3 box letterboxed into the window, worked out here.
    engine::Vec2 fractionOf(engine::Vec2 d) const {
        const engine::Size s = window_->size();
        const double fit = std::min(s.width / 1024.0, s.height / 768.0);
        const double bw = std::round(1024 * fit), bh = std::round(768 * fit);
        const double bx = std::floor((s.width - bw) / 2), by = std::floor((s.height - bh) / 2);
        const double x = bx + d.x * bw / 1024, y = by + (768 - d.y) * bh / 768;
        return {static_cast<float>(x / s.width), static_cast<float>(y / s.height)};
    }

    // A tap of one finger, as a touch screen reports it.
    void tap(engine::Vec2 design) {
        const engine::Vec2 f = fractionOf(design);
        const SDL_FingerID finger = ++finger_;
        push(SDL_FINGERDOWN, f, finger);
        frames(3);
        push(SDL_FINGERUP, f, finger);
        frames(1);
    }
    void push(Uint32 type, engine::Vec2 f, SDL_FingerID finger) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = finger;
        e.tfinger.x = f.x;
        e.tfinger.y = f.y;
        e.tfinger.pressure = 1.0f;
        e.tfinger.windowID = SDL_GetWindowID(window_->sdlWindow());
        SDL_PushEvent(&e);
    }

    // The trace's events since the last call.
    std::vector<json> newEvents() {
        engine::trace::flush();
        std::ifstream in(trace_);
        std::vector<json> out;
        std::size_t n = 0;
        for (std::string line; std::getline(in, line); ++n) {
            if (n < read_) continue;
            json ev = json::parse(line, nullptr, false);
            if (ev.is_object()) out.push_back(std::move(ev));
        }
        read_ = n;
        return out;
    }
    static std::vector<std::string> sounds(const std::vector<json>& events) {
        std::vector<std::string> out;
        for (const json& ev : events)
            if (ev.value("ev", "") == "sfx") out.push_back(ev.value("file", ""));
        return out;
    }
    static std::vector<std::string> scenes(const std::vector<json>& events) {
        std::vector<std::string> out;
        for (const json& ev : events)
            if (ev.value("ev", "") == "scene") out.push_back(ev.value("scene", ""));
        return out;
    }
    static bool has(const std::vector<std::string>& list, const std::string& what) {
        return std::find(list.begin(), list.end(), what) != list.end();
    }
    // Where the game says the last touch ended (its "Vec2(x,y)" log line).
    static std::string landed(const std::vector<json>& events) {
        std::string at = "nowhere";
        for (const json& ev : events) {
            const std::string text = ev.value("text", "");
            if (ev.value("ev", "") == "log" && text.rfind("Vec2(", 0) == 0) at = text;
        }
        return at;
    }

    tovimo::test::ForeignAllocationsIgnored foreign_;
    XServer server_;
    TempFolder data_;
    std::string trace_;
    std::size_t read_ = 0;
    SDL_FingerID finger_ = 100;
    engine::sdl::LoopHooks hooks_;
    std::unique_ptr<engine::sdl::WindowPlatform> platform_;
    std::unique_ptr<engine::sdl::Window> window_;
};

TEST_F(Fingers, EachTapPressesWhatIsDrawnUnderItAtEveryWindowShape) {
    const WindowShape shapes[] = {{"4:3 800x600", 800, 600},
                                  {"16:10 960x600", 960, 600},
                                  {"20:9 844x390", 844, 390},
                                  {"9:20 390x844", 390, 844}};
    // The loading screen fades to the main screen; play leads to the levels.
    seconds(11.2);
    tap(kPlay);
    seconds(1.5);
    for (const WindowShape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        resize(shape);
        // The level button opens the letter keyboard (its press, then a 1 s fade).
        newEvents();
        tap(kLevelButton);
        seconds(1.6);
        ASSERT_TRUE(has(scenes(newEvents()), "phase_1"))
            << "the level button did not open the letter keyboard";
        int wrong = 0;
        for (const int i : kKeysTried) {
            tap(kLetterKeys[i]);
            // A key locks the keyboard for half a second.
            seconds(0.5);
            const std::vector<json> events = newEvents();
            const std::string want = "Latter_name_" + std::to_string(i + 1) + ".mp3";
            if (!has(sounds(events), want)) {
                ++wrong;
                ADD_FAILURE() << "the key " << static_cast<char>('A' + i) << " at ("
                              << kLetterKeys[i].x << ", " << kLetterKeys[i].y
                              << ") did not speak; the touch ended at " << landed(events);
            }
        }
        EXPECT_EQ(wrong, 0) << wrong << " of " << std::size(kKeysTried)
                            << " letter keys pressed nothing or another key";
        // The gear opens the panel; its menu entry leads back to the levels.
        tap(kGear);
        seconds(1.0);
        EXPECT_TRUE(has(sounds(newEvents()), "Tap.mp3")) << "the gear did not answer";
        tap(kMenuEntry);
        seconds(1.5);
        ASSERT_TRUE(has(scenes(newEvents()), "Level_screen"))
            << "the panel's menu entry did not lead back to the levels";
    }
}

// The family layer's cards under a finger: each button of the exit dialog,
// the gate's keypad, the parents' corner and the ad is pressed by a tap on
// its centre at every window shape.
TEST_F(Fingers, EachCardButtonIsPressedByAFingerAtEveryWindowShape) {
    using tovimo::family::CardKind;
    using tovimo::family::Control;
    int leaves = 0;
    tovimo::family::HostAbilities abilities;
    abilities.leave = [&leaves] { ++leaves; };
    tovimo::family::FamilyLayer cards(std::move(abilities));
    cards.seedGate(tovimo::family::kScriptedGateSeed);
    const auto press = [&](Control c) {
        const std::optional<engine::Rect> box = cards.boxOf(c);
        ASSERT_TRUE(box) << "no such button on the card";
        tap({box->midX(), box->midY()});
    };
    const WindowShape shapes[] = {{"4:3 800x600", 800, 600},
                                  {"16:10 960x600", 960, 600},
                                  {"20:9 844x390", 844, 390},
                                  {"9:20 390x844", 390, 844}};
    for (const WindowShape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        resize(shape);
        cards.request("exit_dialog");
        press(Control::Stay);
        EXPECT_EQ(cards.card(), CardKind::None) << "Stay";

        cards.request("parents_corner");
        for (char c : std::to_string(cards.gateTask().answer()))
            press(static_cast<Control>(static_cast<int>(Control::Digit0) + (c - '0')));
        EXPECT_EQ(cards.gateEntry(), std::to_string(cards.gateTask().answer())) << "the keypad";
        press(Control::Ok);
        ASSERT_EQ(cards.card(), CardKind::Corner) << "OK";
        newEvents();
        press(Control::Switch0);
        int switched = 0;
        for (const json& ev : newEvents())
            if (ev.value("ev", "") == "card" && ev.value("op", "") == "switch") ++switched;
        EXPECT_EQ(switched, 1) << "the first switch";
        press(Control::Done);
        EXPECT_EQ(cards.card(), CardKind::None) << "Done";

        cards.request("full_ad");
        seconds(tovimo::family::kAdCloseDelay + 0.1);
        press(Control::AdClose);
        EXPECT_EQ(cards.card(), CardKind::None) << "the ad's close button";

        cards.request("exit_dialog");
        press(Control::Leave);
        EXPECT_EQ(cards.card(), CardKind::None) << "Leave";
    }
    EXPECT_EQ(leaves, static_cast<int>(std::size(shapes)));
}

// --- the large-target layout ---------------------------------------------------

// A family's desktop on a 6.1" screen: every target would be drawn under
// 9 mm, so the screens and activities lay themselves out with large targets.
// Where each target is comes from the running scene, read in this process.
class LargeTargetFingers : public Fingers {
protected:
    engine::sdl::WindowPlatform::Parts platformParts() override {
        engine::ScreenSize phone;
        phone.diagonalInches = 6.1f;
        return {data_.path() + "/data", {1024, 768}, false, &host_, phone};
    }

    // One node of the running scene as a finger would aim at it.
    struct Drawn {
        const engine::Node* node;
        std::string image;
        engine::Rect box;
    };
    static void collect(const engine::Node& n, std::vector<Drawn>& out) {
        if (!n.isVisible()) return;
        out.push_back({&n, n.imageFile(), n.worldBoundingBox()});
        for (const engine::NodePtr& child : n.children()) collect(*child, out);
    }
    // The visible nodes on the design's screen whose image starts with
    // `prefix`, in drawing order.
    static std::vector<Drawn> drawnWith(const std::string& prefix) {
        std::vector<Drawn> all, out;
        if (const engine::Scene* scene = engine::Director::instance().runningScene())
            collect(*scene, all);
        for (const Drawn& d : all) {
            const engine::Rect& b = d.box;
            const bool onScreen = b.size.width > 0 && b.size.height > 0 && b.maxX() > 0 &&
                                  b.minX() < 1024 && b.maxY() > 0 && b.minY() < 768;
            if (onScreen && d.node->opacity() > 0 && d.image.rfind(prefix, 0) == 0)
                out.push_back(d);
        }
        return out;
    }
    // The last drawn (the topmost) of them; fails the test when there is none.
    static std::optional<Drawn> topmost(const std::string& prefix) {
        const std::vector<Drawn> found = drawnWith(prefix);
        if (found.empty()) {
            ADD_FAILURE() << "nothing drawn on the screen shows " << prefix;
            return std::nullopt;
        }
        return found.back();
    }
    static engine::Vec2 centre(const engine::Rect& b) { return {b.midX(), b.midY()}; }

    // Time on the game's clock in frames of half a second: waiting for a
    // lock, a fade or a slide to end needs no finer steps (and each frame
    // of these window sizes costs as much drawing as any other).
    void settle(double s) {
        constexpr double kStep = 0.5;
        window_->setFixedFrameTime(kStep);
        frames(static_cast<int>(std::ceil(s / kStep)));
        window_->setFixedFrameTime(kFrame);
    }
    // Taps what shows `prefix` (the topmost), then waits `s` seconds.
    void tapOn(const std::string& prefix, double s) {
        if (const std::optional<Drawn> d = topmost(prefix)) tap(centre(d->box));
        settle(s);
    }
    bool sawScene(const std::string& name) { return has(scenes(newEvents()), name); }
    // The level card on show, by its image.
    static std::string cardOnShow() {
        const std::vector<Drawn> cards = drawnWith("Choose_Level");
        return cards.size() == 1 ? cards.front().image : "no one card";
    }

    // Taps the centre of each target showing `prefix`, one after another:
    // each must show its pressed image in the frame its finger comes down,
    // and no other target may. Returns how many targets there were.
    int pressEach(const std::string& prefix, double settleSeconds) {
        const std::size_t count = drawnWith(prefix).size();
        for (std::size_t k = 0; k < count; ++k) {
            const std::vector<Drawn> before = drawnWith(prefix);
            if (before.size() != count) {
                ADD_FAILURE() << "the keys showing " << prefix << " are " << before.size()
                              << " now, " << count << " before (one still pressed?)";
                return static_cast<int>(count);
            }
            const engine::Vec2 at = centre(before[k].box);
            const SDL_FingerID finger = ++finger_;
            newEvents();
            push(SDL_FINGERDOWN, fractionOf(at), finger);
            frames(1);
            std::vector<std::string> pressed;
            for (const Drawn& d : before)
                if (d.node->imageFile() != d.image) pressed.push_back(d.image);
            push(SDL_FINGERUP, fractionOf(at), finger);
            frames(1);
            if (pressed.size() != 1 || pressed.front() != before[k].image) {
                std::string list;
                for (const std::string& p : pressed) list += " " + p;
                ADD_FAILURE() << "a finger on " << before[k].image << " at (" << at.x << ", "
                              << at.y << ") pressed" << (list.empty() ? " nothing" : list)
                              << "; the touch ended at " << landed(newEvents());
            }
            settle(settleSeconds);
        }
        return static_cast<int>(count);
    }

    tovimo::family::FamilyHost host_{false};
};

// Each activity of the level screen: its scene, what its keys or answers
// show, how many there are, and how long (game clock) a press keeps the
// next one from counting (a right answer's cheer and turn included).
struct Activity {
    const char* scene;
    const char* keys;
    int count;
    double settle;
};
constexpr Activity kActivities[] = {
    {"phase_1", "AtoZ_up_Bnt_btu_", 26, 0.75},  // letters
    {"Phase_2", "AtoZ_up_Bnt_btu_", 26, 3.0},   // word spelling's keyboard
    {"Phase_3", "Used_button_", 4, 2.5},        // picture quiz answers
    {"Phase_4", "main_number_B_", 20, 0.75},    // number keyboard
    {"Phase_5", "big_main_number_", 10, 1.25},  // number-word quiz
    {"Phase_6", "big_main_number_", 10, 1.5},   // counting
    {"Phase_8", "color_Btn_", 10, 3.0},         // colours
};

TEST_F(LargeTargetFingers, EveryKeyAnswerAndButtonIsPressedByAFingerAtEveryWindowShape) {
    const WindowShape shapes[] = {
        {"16:10 1280x800", 1280, 800}, {"20:9 844x390", 844, 390}, {"4:3 1024x768", 1024, 768}};
    settle(11.2);
    for (const WindowShape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        // The main screen was laid out for the window before; the level
        // screen and the activities are built for this one.
        resize(shape);
        newEvents();
        tapOn("paly_btne", 2.0);
        ASSERT_TRUE(sawScene("Level_screen")) << "the play button did not open the levels";
        ASSERT_TRUE(largeTargets()) << "the window does not lay out large targets";
        // Both arrows turn the page.
        tapOn("Left_arrow", 1.25);
        EXPECT_EQ(cardOnShow(), "Choose_Level2.png") << "the next arrow";
        tapOn("Right_arrow", 1.25);
        EXPECT_EQ(cardOnShow(), "Choose_Level1.png") << "the previous arrow";

        for (int level = 1; level <= static_cast<int>(std::size(kActivities)); ++level) {
            const Activity& a = kActivities[level - 1];
            SCOPED_TRACE(a.scene);
            for (int page = 1; page < level; ++page) tapOn("Left_arrow", 1.25);
            const std::string card = "Choose_Level" + std::to_string(level) + ".png";
            ASSERT_EQ(cardOnShow(), card) << "the next arrow did not turn to the level";
            newEvents();
            tapOn("Choose_Level", 0.75);
            // Level 2 asks for a rating first (once); the rating opens it.
            if (!drawnWith("rate_us").empty()) {
                tapOn("rate_us", 1.25);
                ASSERT_TRUE(drawnWith("rate_us").empty()) << "the rate button did not answer";
                tapOn("Choose_Level", 0.75);
            }
            settle(1.25);
            ASSERT_TRUE(sawScene(a.scene)) << "the level card did not open its activity";
            EXPECT_EQ(pressEach(a.keys, a.settle), a.count) << "keys showing " << a.keys;
            // The settings button opens the panel; its menu entry leads back.
            newEvents();
            tapOn("Setting_Setting", 1.0);
            EXPECT_TRUE(has(sounds(newEvents()), "Tap.mp3")) << "the settings button";
            tapOn("Setting_Menu", 1.5);
            ASSERT_TRUE(sawScene("Level_screen")) << "the panel's menu entry";
        }
        // The home button leads back to the main screen.
        tapOn("PlayareaHomeBtn", 1.25);
        ASSERT_TRUE(sawScene("Main_Screen")) << "the home button";
    }
}

}  // namespace finger_test
