// Missing and damaged asset files, end to end: the game runs its whole flow
// on placeholders and says once per file what is wrong with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/reliability/bad_input_support.h"
#include "tests/support/image_bytes.h"

namespace tovimo::test {
namespace {

namespace fs = std::filesystem;

// Every image name that the dumps of a run show.
std::set<std::string> imagesShown(const RunResult& r) {
    std::set<std::string> images;
    for (const json& d : r.all("dump")) {
        for (const json& n : d["nodes"]) {
            const std::string image = n.value("image", "");
            if (!image.empty()) images.insert(image);
        }
    }
    return images;
}

TEST(EmptyAssetFolder, TheWholeTourRunsOnPlaceholdersWithOneLinePerMissingFile) {
    const std::string shots = makeTempDir();
    RunOptions opt;
    opt.assetsDir = makeTempDir();
    const RunResult r = runHeadless(tourScript(shots), opt);
    expectTourCompleted(r);
    expectTourShots(shots);

    // Placeholders have a known size, so the buttons are still where the
    // layout puts them and the taps above found them.
    const json level = r.dump(1);
    const json button = findNode(level, "image", "Choose_Level1.png");
    EXPECT_EQ(button["box"][2], 64);
    EXPECT_EQ(button["box"][3], 64);

    // Each missing picture is named once, however often it is drawn, sized
    // or shown again by a later scene.
    const auto images = imagesShown(r);
    ASSERT_GT(images.size(), 20u);
    for (const auto& image : images) {
        EXPECT_EQ(logsMentioning(r, image).size(), 1u) << image;
    }
    // So are the font and the particle file, each used several times.
    EXPECT_EQ(logsMentioning(r, "Bobbleboddy.ttf").size(), 1u);
    EXPECT_EQ(logsMentioning(r, "like.plist").size(), 1u);
    // No bundled file is named more than once.
    for (const auto& entry : fs::directory_iterator(bundledAssets())) {
        const std::string name = entry.path().filename().string();
        EXPECT_LE(logsMentioning(r, name).size(), 1u) << name;
    }
}

TEST(EmptyAssetFolder, AFolderThatDoesNotExistRunsLikeAnEmptyOne) {
    RunOptions opt;
    opt.assetsDir = makeTempDir() + "/no/such/folder";
    const RunResult r = runHeadless(tourScript(), opt);
    expectTourCompleted(r);
    // One line says what is wrong, naming the folder.
    EXPECT_EQ(logsMentioning(r, "asset folder").size(), 1u);
    EXPECT_EQ(logsMentioning(r, opt.assetsDir).size(), 1u);
}

// A wrong --assets folder: one clear line naming it, cut short when the name
// is long, and a game that runs on placeholders.
TEST(WrongAssetFolder, OneShortLineNamesTheFolder) {
    const std::string file = makeTempDir() + "/a-file";
    writeBytes(file, "not a folder");
    const std::string longName =
        makeTempDir() + "/" + std::string(200, 'n') + "/" + std::string(200, 'm');
    for (const auto& [folder, why] : std::vector<std::pair<std::string, std::string>>{
             {file, "not a folder"}, {longName, "No such file or directory"}}) {
        RunOptions opt;
        opt.assetsDir = folder;
        const RunResult r = runHeadless("frames 2\n", opt);
        EXPECT_EQ(r.exitCode, 0) << r.stderrText;
        const auto lines = logsMentioning(r, "asset folder");
        ASSERT_EQ(lines.size(), 1u) << folder;
        EXPECT_NE(lines[0].find(folder.substr(0, 100)), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(why), std::string::npos) << lines[0];
        EXPECT_LT(lines[0].size(), 300u) << lines[0];
    }
}

// One damaged file in an otherwise complete asset folder.
struct Damage {
    const char* name;
    const char* file;
    std::function<std::string(const std::string& original)> damage;
    // The scene (index into the tour's dumps) where the file shows, and
    // whether its sprite must then have the placeholder size.
    int dumpIndex;
    bool placeholderSize;
    // Whether the damage must be reported (a readable file with odd values
    // needs no message, only safe behaviour).
    bool named = true;
};
// Test names and failure messages show the case by its name.
void PrintTo(const Damage& c, std::ostream* os) {
    *os << c.name;
}

using tovimo::test::pngHeader;

const Damage kDamages[] = {
    {"PngCutInsideItsHeader", "Choose_Level1.png",
     [](const std::string& png) { return png.substr(0, 20); }, 1, true},
    {"PngCutAfterItsHeader", "Choose_Level1.png",
     [](const std::string& png) { return png.substr(0, png.size() / 2); }, 1, false},
    {"PngWithAHugeSizeAndNoData", "Choose_Level1.png",
     [](const std::string&) { return pngHeader(100000, 100000); }, 1, false},
    {"ZeroBytePng", "AtoZ_up_Bnt_btu_3.png", [](const std::string&) { return std::string(); }, 2,
     true},
    {"JpegCutToItsMarker", "main_Screen.jpg",
     [](const std::string& jpg) { return jpg.substr(0, 3); }, 0, true},
    {"JpegWithGarbageAfterItsHeader", "Level_Scren_bg.jpg",
     [](const std::string& jpg) { return jpg.substr(0, 200) + std::string(5000, '\x5a'); }, 1,
     false},
    {"ParticleFileCutMidway", "like.plist",
     [](const std::string& plist) { return plist.substr(0, plist.size() / 2); }, 2, false},
    {"ParticleFileOfBinaryJunk", "like.plist",
     [](const std::string&) {
         using namespace std::string_literals;
         return "\x00\xff\x13\x37<plist\x00"s;  // NULs and all
     },
     2, false},
    {"ParticleFileWithAbsurdValues", "like.plist",
     [](const std::string&) {
         return std::string(
             "<plist version=\"1.0\"><dict>"
             "<key>maxParticles</key><integer>2147483647</integer>"
             "<key>emissionRate</key><real>1e30</real>"
             "<key>duration</key><real>nan</real>"
             "<key>lifespan</key><real>-5</real>"
             "<key>startSize</key><real>1e38</real>"
             "<key>textureFileName</key><string>../../etc/passwd</string>"
             "</dict></plist>");
     },
     2, false, false},
    {"ParticleFileWithNaNAndInfinity", "like.plist",
     [](const std::string&) {
         return std::string(
             "<plist version=\"1.0\"><dict>"
             "<key>textureFileName</key><string>like_particle.png</string>"
             "<key>lifespan</key><real>nan</real><key>speed</key><real>-inf</real>"
             "<key>startSize</key><real>1e999</real><key>emissionRate</key><real>1e30</real>"
             "</dict></plist>");
     },
     2, false},
    // A JPEG cut short decodes without a word from the decoder (the missing
    // part is drawn grey): the reader names it.
    {"JpegCutAfterItsHeader", "Level_Scren_bg.jpg",
     [](const std::string& jpg) { return jpg.substr(0, jpg.size() / 2); }, 1, false},
    // Quads millions of pixels wide crashed SDL's software renderer, which
    // draws every shot; the values are clamped (and said so, naming the
    // file) and the particles are drawn in the phase_1 shot.
    {"ParticleFileWithHugeSizes", "like.plist",
     [](const std::string&) {
         return std::string(
             "<plist version=\"1.0\"><dict>"
             "<key>textureFileName</key><string>like_particle.png</string>"
             "<key>maxParticles</key><integer>40</integer>"
             "<key>duration</key><real>5</real><key>emissionRate</key><real>400</real>"
             "<key>lifespan</key><real>1e9</real><key>speed</key><real>0</real>"
             "<key>startSize</key><real>10000000</real><key>endSize</key><real>3e7</real>"
             "<key>startSizeVariance</key><real>1e8</real>"
             "</dict></plist>");
     },
     2, false},
    {"ParticleFileWithHugeSpeeds", "like.plist",
     [](const std::string&) {
         return std::string(
             "<plist version=\"1.0\"><dict>"
             "<key>textureFileName</key><string>like_particle.png</string>"
             "<key>maxParticles</key><integer>1000000000</integer>"
             "<key>duration</key><real>-1</real><key>emissionRate</key><real>1e30</real>"
             "<key>lifespan</key><real>1e9</real><key>speed</key><real>1e12</real>"
             "<key>angleVariance</key><real>360</real><key>gravityY</key><real>-1e30</real>"
             "<key>positionVarianceX</key><real>1e9</real>"
             "<key>startSize</key><real>1e7</real><key>endSize</key><real>1e7</real>"
             "</dict></plist>");
     },
     2, false},
    {"ZeroByteFont", "Bobbleboddy.ttf", [](const std::string&) { return std::string(); }, 2, false},
    {"FontOfJunk", "Bobbleboddy.ttf", [](const std::string&) { return std::string(4096, 'x'); }, 2,
     false},
};

class DamagedAsset : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedAsset, TheTourRunsAndTheFileIsNamedInTheLog) {
    const Damage& d = GetParam();
    RunOptions opt;
    opt.assetsDir = copyOfBundledAssets();
    const std::string path = opt.assetsDir + "/" + d.file;
    ASSERT_TRUE(fs::exists(path)) << "the bundled assets have no " << d.file;
    writeBytes(path, d.damage(readBytes(path)));

    const std::string shots = makeTempDir();
    const RunResult r = runHeadless(tourScript(shots), opt);
    expectTourCompleted(r);
    expectTourShots(shots);

    // A clear message: the damaged file is named, once.
    if (d.named) {
        EXPECT_EQ(logsMentioning(r, d.file).size(), 1u) << "log lines naming " << d.file;
    }

    if (std::string(d.file).ends_with(".png") || std::string(d.file).ends_with(".jpg")) {
        const json node = findNode(r.dump(d.dumpIndex), "image", d.file);
        if (d.placeholderSize) {
            EXPECT_NEAR(node["box"][2].get<double>(), 64 * node["scale"][0].get<double>(), 0.01);
            EXPECT_NEAR(node["box"][3].get<double>(), 64 * node["scale"][1].get<double>(), 0.01);
        }
    }
    if (std::string(d.file).ends_with(".ttf")) {
        // The word label falls back to estimated metrics: still sized, still
        // showing the tapped letter's word.
        const json label = findNode(r.dump(2), "text", "Cat");
        EXPECT_GT(label["box"][2].get<double>(), 0);
        EXPECT_GT(label["box"][3].get<double>(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedAsset, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

// libpng's own complaint about a damaged PNG goes to the trace; standard
// error gets one line naming the file, however often it is decoded.
TEST(DecoderMessages, GoToTheTraceWithOneLineNamingTheFile) {
    RunOptions opt;
    opt.assetsDir = copyOfBundledAssets();
    const std::string path = opt.assetsDir + "/Choose_Level1.png";
    const std::string png = readBytes(path);
    writeBytes(path, png.substr(0, png.size() / 2));
    const std::string shots = makeTempDir();
    const RunResult r = runHeadless(tourScript(shots), opt);
    expectTourCompleted(r);
    // No line of libpng's own reaches standard error.
    EXPECT_NE(r.stderrText.rfind("libpng", 0), 0u) << r.stderrText;
    EXPECT_EQ(r.stderrText.find("\nlibpng"), std::string::npos) << r.stderrText;
    int naming = 0;
    for (std::size_t at = 0; (at = r.stderrText.find("Choose_Level1.png", at)) != std::string::npos;
         ++at)
        ++naming;
    EXPECT_EQ(naming, 1) << r.stderrText;
    EXPECT_FALSE(logsMentioning(r, "libpng error").empty());
}

}  // namespace
}  // namespace tovimo::test
