// The game in a real window under Xvfb, with the family host: past the loading
// screen, past the more-games gate, play, past the full-screen ad, and a look
// at the level screen as the window shows it.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "screens/family/family_layer.h"
#include "tests/support/headless_run.h"
#include "tests/window/window_support.h"

namespace {

using namespace tovimo::test;

// Design point -> a tap in the script under the scale-in to 0.9 (the layer
// shrinks towards its top edge).
std::string tapScaled(float x, float y) {
    std::ostringstream s;
    s << "tap " << x << " " << 768.0f - 0.9f * (768.0f - y);
    return s.str();
}

std::string tapMiddle(const engine::Rect& r) {
    std::ostringstream s;
    s << "tap " << r.midX() << " " << r.midY();
    return s.str();
}

struct Shot {
    SDL_Surface* s = nullptr;
    explicit Shot(const std::string& file) : s(IMG_Load(file.c_str())) {
        if (s) {
            SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(s);
            s = rgba;
        }
    }
    ~Shot() {
        if (s) SDL_FreeSurface(s);
    }
    // Mean colour of the (2r+1)^2 block around (x, y), origin top left.
    Rgb mean(int x, int y, int r = 4) const {
        long sum[3] = {0, 0, 0}, n = 0;
        for (int yy = std::max(0, y - r); yy <= std::min(s->h - 1, y + r); ++yy) {
            for (int xx = std::max(0, x - r); xx <= std::min(s->w - 1, x + r); ++xx) {
                const auto* p = static_cast<const uint8_t*>(s->pixels) +
                                static_cast<std::ptrdiff_t>(yy) * s->pitch +
                                static_cast<std::ptrdiff_t>(xx) * 4;
                for (int k = 0; k < 3; ++k) sum[k] += p[k];
                ++n;
            }
        }
        return {static_cast<int>(sum[0] / n), static_cast<int>(sum[1] / n),
                static_cast<int>(sum[2] / n)};
    }
};

class WindowSmoke : public ::testing::Test {
protected:
    void SetUp() override {
        work_ = folder_.path();
        ASSERT_EQ(std::system("command -v xvfb-run >/dev/null"), 0)
            << "xvfb-run is needed (scripts/setup installs xvfb)";
    }
    std::string errors() const { return readText(work_ + "/err.txt"); }
    TempFolder folder_;
    std::string work_;
};

// What each desktop host class shows on the way to the level screen.
struct HostCase {
    const char* host;
    bool ads;     // the full-screen ad card, and the banner in the freed strip
    float scale;  // the host's scale answer once known
};

void PrintTo(const HostCase& c, std::ostream* os) {
    *os << c.host;
}

class WindowSmokeHost : public WindowSmoke, public ::testing::WithParamInterface<HostCase> {};

TEST_P(WindowSmokeHost, PlayLeadsToTheLevelScreenDrawnWhereItBelongs) {
    const HostCase& c = GetParam();
    std::ostringstream script;
    script << "wait 12.2\n"  // loading (10 s) and fade; the more-games request raises no gate
           << "shot main.png\n"
           << tapScaled(400, 250) << "\n"  // the play button
           << "wait 1.8\n"
           << "shot ad.png\n"  // the level screen's full ad, if this host shows ads
           << "wait 3.5\n";
    if (c.ads) script << tapMiddle(tovimo::family::kAdCloseBox) << "\n";
    script << "wait 2.5\n"
           << "shot level.png\n";
    ASSERT_EQ(runShell(work_, std::string("--host ") + c.host, script.str(), true), 0) << errors();

    const Shot main(work_ + "/main.png");
    ASSERT_TRUE(main.s) << errors();
    // No dimmed card over the main screen: its sky is as bright as the asset's.
    const Shot mainBg(bundledAssets() + "/main_Screen.jpg");
    ASSERT_TRUE(mainBg.s);
    EXPECT_LE(colourDistance(main.mean(60, 60, 3),
                             mainBg.mean(60 * mainBg.s->w / 1024, 60 * mainBg.s->h / 768, 3)),
              30)
        << "nothing covers the main screen";

    const Shot ad(work_ + "/ad.png");
    ASSERT_TRUE(ad.s) << errors();
    const int adDistance = colourDistance(ad.mean(120, 120), {252, 249, 240});
    if (c.ads) {
        EXPECT_LE(adDistance, 10) << "the ad card is up";
    } else {
        EXPECT_GT(adDistance, 10) << "no ad card";
    }

    const Shot level(work_ + "/level.png");
    ASSERT_TRUE(level.s) << errors();
    ASSERT_EQ(level.s->w, 1024);
    ASSERT_EQ(level.s->h, 768);
    // Not blank: plenty of different colours.
    std::set<int> colours;
    for (int y = 0; y < 768; y += 8) {
        for (int x = 0; x < 1024; x += 8) {
            const Rgb col = level.mean(x, y, 0);
            colours.insert((col.r / 16) << 8 | (col.g / 16) << 4 | (col.b / 16));
        }
    }
    EXPECT_GT(colours.size(), 40u);

    // The background, scaled by the host's factor towards the top edge, at
    // points that no button covers.
    const Shot background(bundledAssets() + "/Level_Scren_bg.jpg");
    ASSERT_TRUE(background.s);
    const std::pair<int, int> points[] = {{300, 700}, {700, 700}, {950, 700}, {150, 150},
                                          {900, 150}, {150, 600}, {512, 730}, {880, 620}};
    for (const auto& [x, y] : points) {
        const Rgb want =
            background.mean(x * background.s->w / 1024, (768 - y) * background.s->h / 768, 3);
        const int screenY = static_cast<int>(c.scale * static_cast<float>(768 - y));
        EXPECT_LE(colourDistance(level.mean(x, screenY, 3), want), 30)
            << "background at design (" << x << ", " << y << ")";
    }
    // The banner fills the freed bottom tenth, and only where there is one.
    const int bannerDistance = colourDistance(level.mean(30, 750, 2), {255, 214, 90});
    if (c.ads) {
        EXPECT_LE(bannerDistance, 12) << "banner";
    } else {
        EXPECT_GT(bannerDistance, 12) << "no banner";
    }

    // Closing the window flushed the settings store.
    const std::string settings = readText(work_ + "/data/settings.xml");
    EXPECT_NE(settings.find("key=\"temp\" value=\"1\""), std::string::npos) << settings;
}

INSTANTIATE_TEST_SUITE_P(Hosts, WindowSmokeHost,
                         ::testing::Values(HostCase{"desktop", false, 1.0f},
                                           HostCase{"demo", true, 0.9f}),
                         [](const auto& info) { return std::string(info.param.host); });

}  // namespace

namespace {

using namespace tovimo::test;

TEST(HeadlessShot, RendersTheFrameAtTheDeviceSizeThroughTheSoftwareRenderer) {
    TempFolder dir;
    ASSERT_EQ(runShell(dir.path(), "--headless --host none --frame 512x384",
                       "wait 5\nshot loading.png\n", false),
              0)
        << readText(dir.path() + "/err.txt");
    const Shot shot(dir.path() + "/loading.png");
    ASSERT_TRUE(shot.s);
    EXPECT_EQ(shot.s->w, 512);
    EXPECT_EQ(shot.s->h, 384);
    // The exact fit halves the design space; the background's bottom corners
    // (grass nobody walks on yet) land where they should.
    const Shot background(bundledAssets() + "/Loading_Background.png");
    ASSERT_TRUE(background.s);
    for (const auto& [x, y] : {std::pair{20, 20}, std::pair{1004, 20}, std::pair{1004, 748}}) {
        const Rgb want =
            background.mean(x * background.s->w / 1024, (768 - y) * background.s->h / 768, 4);
        EXPECT_LE(colourDistance(shot.mean(x / 2, (768 - y) / 2, 2), want), 30)
            << "design (" << x << ", " << y << ")";
    }
}

TEST(WindowScriptErrors, ABadScriptLineExitsWithTwoBeforeTheWindowRuns) {
    TempFolder dir;
    EXPECT_EQ(runShell(dir.path(), "--host none", "wait 1\njump 3\n", true), 2);
    EXPECT_NE(readText(dir.path() + "/err.txt").find("line 2"), std::string::npos)
        << readText(dir.path() + "/err.txt");
}

// In a window the Java host, the start-up hook and the first scene start on
// a thread of their own while the window opens. What they do must be what
// the headless game (which starts them one after another) does, event for
// event, up to the first scene.
TEST_F(WindowSmoke, StartsUpWithTheSameEventsInTheSameOrderAsHeadless) {
    const auto startUp = [](const std::string& trace) {
        std::vector<std::string> events;
        std::istringstream in(trace);
        for (std::string line; std::getline(in, line);) {
            events.push_back(line);
            if (line.find("\"ev\":\"scene\",\"op\":\"run\"") != std::string::npos) break;
        }
        return events;
    };
    const std::string args = "--host scripted --host-scale 0.9 --trace trace.jsonl";
    TempFolder headless;
    ASSERT_EQ(runShell(headless.path(), "--headless " + args, "wait 0.1\n", false), 0)
        << readText(headless.path() + "/err.txt");
    ASSERT_EQ(runShell(work_, args, "wait 0.1\n", true), 0) << errors();
    const std::vector<std::string> expected = startUp(readText(headless.path() + "/trace.jsonl"));
    const std::vector<std::string> windowed = startUp(readText(work_ + "/trace.jsonl"));
    ASSERT_GE(expected.size(), 2u);
    EXPECT_NE(expected.front().find("tovimo_android_app_init"), std::string::npos);
    EXPECT_EQ(windowed, expected);
}

}  // namespace
