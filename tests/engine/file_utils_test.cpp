// Asset names, file reading and image headers (including broken ones).
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/backend/sdl/ttf_text.h"
#include "engine/render/text_measurer.h"
#include "engine/system/asset_reader.h"
#include "engine/system/decoder_messages.h"
#include "engine/trace/trace.h"
#include "engine_fixture.h"
#include "tests/support/headless_run.h"

namespace {

using namespace engine;
using enginetest::EngineTest;
using enginetest::jpegHeader;
using enginetest::pngHeader;

// Each helper builds only the start of a file, so the size has to come from the header alone,
// without decoding a picture. 16384 is the longest side accepted here, and 4096 x 4096 =
// 16,777,216 pixels is the largest area.
TEST(ImageHeader, ReadsPngAndJpegSizes) {
    EXPECT_EQ(imageSizeFromBytes(pngHeader(1024, 768)), Size(1024, 768));
    EXPECT_EQ(imageSizeFromBytes(pngHeader(1, 16384)), Size(1, 16384));
    EXPECT_EQ(imageSizeFromBytes(pngHeader(4096, 4096)), Size(4096, 4096));  // the pixel cap
    EXPECT_EQ(imageSizeFromBytes(jpegHeader(640, 480)), Size(640, 480));
    EXPECT_EQ(imageSizeFromBytes(jpegHeader(300, 200, 0xC2)), Size(300, 200));  // progressive
}

// A header that claims an absurd size is corrupt: a sprite sized from it would
// ask the renderer for gigabytes, and so would decoding it (a side too long,
// or too many pixels in all).
TEST(ImageHeader, RejectsSizesNoPictureHas) {
    // Each entry breaks one limit or more. 70000 and 20000 are sides that are too long, and 0 is
    // no width at all. 16384 x 16384 has permitted sides but 268,435,456 pixels, so the area needs
    // its own check. 4097 x 4096 is just one column of 4096 pixels over the cap.
    for (const std::string& bytes :
         {pngHeader(1, 70000), pngHeader(40000, 40000), pngHeader(0, 10), jpegHeader(20000, 8),
          pngHeader(16384, 16384), pngHeader(4097, 4096), jpegHeader(8192, 4096)}) {
        EXPECT_FALSE(imageSizeFromBytes(bytes).has_value()) << bytes.size();
    }
}

TEST(ImageHeader, JpegSkipsOtherSegmentsAndFillBytes) {
    std::string b = jpegHeader(64, 32);
    // Insert a comment segment and fill bytes before the frame header.
    const std::string extra = std::string(
                                  "\xFF\xFE\x00\x05"
                                  "abc",
                                  7) +
                              "\xFF";
    // Offset 20 lies past the two-byte start marker and an 18-byte first segment, so the insertion
    // falls between segments. The comment's length of 5 counts its own two bytes plus "abc". The
    // lone 0xFF is a fill byte: JPEG allows any number of them before a marker code.
    b.insert(2 + 18, extra);
    EXPECT_EQ(imageSizeFromBytes(b), Size(64, 32));
    // DHT (0xC4) looks like a frame marker but is not one.
    std::string dht = jpegHeader(64, 32);
    // The explicit count of 6 keeps the zero bytes, which would otherwise end the string early. A
    // reader that took all of 0xC0 to 0xCF for frame headers would look for the size inside this
    // table.
    dht.insert(2 + 18, std::string("\xFF\xC4\x00\x04\x00\x00", 6));
    EXPECT_EQ(imageSizeFromBytes(dht), Size(64, 32));
}

TEST(ImageHeader, EveryTruncationIsRejected) {
    for (const std::string& full : {pngHeader(100, 50), jpegHeader(100, 50)}) {
        // A PNG's size is complete after 24 bytes: 8 of signature, 4 of chunk length, 4 of chunk
        // type and 4 each for width and height. In a JPEG frame header with three components, ten
        // bytes follow the width: the component count and three bytes for each component. Those
        // are not needed for the size.
        const std::size_t needed = full[0] == '\x89' ? 24 : full.size() - 10;
        for (std::size_t n = 0; n < needed; ++n) {
            // An exactly sized copy, so that ASan sees any read past its end.
            const std::string cut(full.data(), n);
            EXPECT_FALSE(imageSizeFromBytes(cut).has_value()) << n;
        }
    }
}

TEST(ImageHeader, CorruptHeadersAreRejected) {
    std::string badSignature = pngHeader(10, 10);
    badSignature[1] = 'Q';
    std::string badChunk = pngHeader(10, 10);
    // Byte 12 is the first letter of the chunk type, which must be IHDR for the first chunk.
    badChunk[12] = 'X';
    std::string badLength = pngHeader(10, 10);
    // Bytes 8 to 11 hold the chunk length, high byte first. An IHDR chunk is 13 bytes long, so 12
    // is wrong even though the width and height are still there.
    badLength[11] = 12;
    // The scan starts before any frame header has given a size.
    std::string jpegScanFirst("\xFF\xD8\xFF\xDA\x00\x08", 6);
    // A segment length includes its own two bytes, so anything below 2 is invalid. A reader that
    // stepped on by 0 would make no progress.
    std::string jpegZeroLength("\xFF\xD8\xFF\xE0\x00\x00\xFF\xC0", 8);
    // The length 0xFFF0 claims 65520 bytes where only a few follow, so the step to the next
    // segment must be checked against the end of the data.
    std::string jpegLongSegment("\xFF\xD8\xFF\xE0\xFF\xF0\x00\x00", 8);
    std::string jpegNoMarker("\xFF\xD8\x12\x34\x00\x10", 6);
    // The width 0x80000000 would turn negative in a signed 32-bit integer. The last entry, 4096
    // bytes of 0xFF, is one run of fill bytes with no marker code after it, so the search has to
    // stop at the end of the data.
    const std::string cases[] = {"",
                                 "GIF89a....................",
                                 badSignature,
                                 badChunk,
                                 badLength,
                                 pngHeader(0, 10),
                                 pngHeader(10, 0),
                                 pngHeader(0x80000000u, 10),
                                 jpegHeader(0, 10),
                                 jpegScanFirst,
                                 jpegZeroLength,
                                 jpegLongSegment,
                                 jpegNoMarker,
                                 std::string(4096, '\xFF')};
    for (const std::string& c : cases) EXPECT_FALSE(imageSizeFromBytes(c).has_value()) << c.size();
}

TEST(ImageHeader, AJpegWithoutItsEndMarkerIsCut) {
    const std::string start = "\xFF\xD8\xFF\xE0";
    struct Case {
        std::string bytes;
        bool cut;
    };
    // The 3000 filler bytes keep the early end marker far from the tail. Finding the marker
    // anywhere is therefore not enough: it has to be near the end, with some zero padding allowed
    // after it.
    const Case cases[] = {
        {start + std::string(3000, 'a') + "\xFF\xD9", false},
        {start + std::string(3000, 'a') + "\xFF\xD9" + std::string(16, '\0'), false},  // padding
        {start + std::string(3000, 'a'), true},
        {start + "\xFF\xD9" + std::string(3000, 'a'), true},  // an early marker is no end
        {"\x89PNG\r\n\x1a\n", false},                         // not a JPEG at all
    };
    for (const Case& c : cases) EXPECT_EQ(engine::isCutJpeg(c.bytes), c.cut) << c.bytes.size();
}

// What a decoder prints on standard error goes to the trace, and standard
// error names the file once; every other line passes through unchanged.
TEST(DecoderMessages, DecoderLinesGoToTheTraceAndTheFileIsNamedOnce) {
    const std::string folder = tovimo::test::makeTempDir();
    const std::string err = folder + "/stderr.txt", trace = folder + "/trace.jsonl";
    // The routing acts on the standard error of the whole process, so it runs in a child and the
    // test runner keeps its own.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Standard error must point at the file before the routing starts, so that lines passed
        // through end up where the parent reads them. Status 90 tells this failure from a normal
        // exit.
        if (!freopen(err.c_str(), "w", stderr)) _exit(90);
        engine::setLogToStderr(false);
        engine::trace::open(trace);
        engine::routeDecoderMessagesToTrace();
        {
            // The name holds for this block only. The six messages inside share one line on
            // standard error, and the libpng message after the block has no file to name.
            const engine::DecodingFile decoding("Tap.mp3");
            for (int i = 0; i < 3; ++i) {
                std::fprintf(stderr, "[src/libmpg123/parse.c:1043] error: Giving up resync\n");
                std::fprintf(stderr, "Note: Illegal Audio-MPEG-Header 0x00000000 at offset 9.\n");
            }
        }
        // The message comes in two writes, so the text must be gathered up to its newline before
        // it is judged as one line.
        std::fprintf(stderr, "libpng error: %s", "bad adaptive filter value");
        std::fprintf(stderr, "\n");  // libpng writes its newline on its own
        std::fprintf(stderr, "an ordinary line\n");
        engine::setStreamingFile("Baby_care.mp3");
        std::fprintf(stderr, "[src/libmpg123/layer3.c:1] error: part2_3_length too large\n");
        engine::trace::close();
        std::fflush(stderr);
        // _exit leaves without running exit handlers or flushing stdio, which is why the trace is
        // closed and standard error flushed just before. It also keeps the child from going on to
        // run the remaining tests.
        _exit(0);
    }
    int status = 0;
    // Waiting for the child to end means both files are complete before they are read.
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::ifstream in(err);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[0].find("Tap.mp3"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("a file"), std::string::npos) << lines[1];  // no file was named
    EXPECT_EQ(lines[2], "an ordinary line");
    EXPECT_NE(lines[3].find("Baby_care.mp3"), std::string::npos) << lines[3];
    std::ifstream traced(trace);
    int decoderLines = 0;
    for (std::string line; std::getline(traced, line);)
        decoderLines += line.find("libmpg123") != std::string::npos ||
                        line.find("Illegal Audio") != std::string::npos ||
                        line.find("libpng error") != std::string::npos;
    // Three rounds of two messages, the libpng line and the last libmpg123 line make 3 * 2 + 1 + 1
    // = 8. Repeats are folded on standard error but not in the trace.
    EXPECT_EQ(decoderLines, 8);
}

TEST(AssetPath, NamesThatWouldLeaveTheFolderDoNotResolve) {
    // A copy: setAssetFolder below changes the string assetFolder() returns.
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
    const std::string saved = assetFolder();
    setAssetFolder("base");
    EXPECT_EQ(assetPath("Tap.mp3"), "base/Tap.mp3");
    EXPECT_EQ(assetPath("sub/x.png"), "base/sub/x.png");
    EXPECT_EQ(assetPath("..x.png"), "base/..x.png");  // only a whole ".." part is refused
    // Names are judged part by part, not resolved first: "a/.." would end up at the folder itself
    // and is still refused. A backslash counts as a separator too.
    for (const char* bad : {"", "/etc/passwd", "..", "../x.png", "a/../../x.png", "a/..",
                            "a\\..\\x.png", "\\x.png"}) {
        EXPECT_EQ(assetPath(bad), "") << bad;
        EXPECT_FALSE(assetExists(bad)) << bad;
    }
    setAssetFolder("base/");
    EXPECT_EQ(assetPath("Tap.mp3"), "base/Tap.mp3");
    setAssetFolder(saved);
}

// Gives each test a new temporary folder as the asset folder, so a file written under dir_ can be
// named by its relative name.
class AssetTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        dir_ = enginetest::freshTempDir("engine-assets");
        setAssetFolder(dir_.string());
    }
    void TearDown() override {
        EngineTest::TearDown();
        std::filesystem::remove_all(dir_);
    }
    std::filesystem::path dir_;
};

TEST_F(AssetTest, ReadFileGivesTheWholeFileOrNothing) {
    // The zero byte and 0xFF show that the content is read as raw bytes, not as text that ends at
    // the first zero.
    const std::string bytes("a\0b\xFF", 4);
    enginetest::writeFile(dir_ / "blob.bin", bytes);
    EXPECT_EQ(readFile(assetPath("blob.bin")), bytes);
    EXPECT_TRUE(assetExists("blob.bin"));
    EXPECT_FALSE(readFile(assetPath("none.bin")).has_value());
    // assetPath returns an empty string for a refused name, so reading that must fail as well.
    EXPECT_FALSE(readFile("").has_value());
    EXPECT_FALSE(readFile(dir_.string()).value_or("").size() > 0);  // a folder has no bytes
}

TEST_F(AssetTest, ImageSizesAreCachedAndBadImagesLogOnce) {
    enginetest::TraceCapture trace;
    enginetest::writeFile(dir_ / "good.png", pngHeader(120, 80));
    // A whole JPEG ends with its end marker (one without is named as cut).
    enginetest::writeFile(dir_ / "photo.jpg", jpegHeader(1024, 768) + "\xFF\xD9");
    enginetest::writeFile(dir_ / "broken.png", "not an image at all");
    enginetest::writeFile(dir_ / "empty.png", "");
    EXPECT_EQ(assetImageSize("good.png"), Size(120, 80));
    EXPECT_EQ(assetImageSize("photo.jpg"), Size(1024, 768));
    // The second round must be answered from the cache: four bad names asked for twice still give
    // four log lines.
    for (int round = 0; round < 2; ++round) {
        for (const char* bad : {"missing.png", "broken.png", "empty.png", "../good.png"}) {
            EXPECT_EQ(assetImageSize(bad), kPlaceholderImageSize) << bad;
        }
    }
    const auto logs = trace.logs();
    ASSERT_EQ(logs.size(), 4u);
    EXPECT_EQ(logs[0], "Image \"missing.png\" is missing or unreadable; using a placeholder");
    // Cached: a file that appears later keeps its first answer until the cache is cleared.
    enginetest::writeFile(dir_ / "missing.png", pngHeader(5, 5));
    EXPECT_EQ(assetImageSize("missing.png"), kPlaceholderImageSize);
    clearImageSizeCache();
    EXPECT_EQ(assetImageSize("missing.png"), Size(5, 5));
}

TEST_F(AssetTest, SpriteSizeFollowsItsImageAndKeepsEverythingElse) {
    enginetest::writeFile(dir_ / "a.png", pngHeader(100, 40));
    enginetest::writeFile(dir_ / "b.png", pngHeader(30, 60));
    Sprite* s = Sprite::create("a.png");
    EXPECT_EQ(s->contentSize(), Size(100, 40));
    EXPECT_EQ(s->anchorPoint(), Vec2(0.5f, 0.5f));
    // Everything is moved off its default before the image changes, so a reset by setImage would
    // show.
    s->setPosition(200, 300);
    s->setScale(2.0f, 0.5f);
    s->setAnchorPoint({0, 1});
    s->setOpacity(90);
    s->setImage("b.png");
    EXPECT_EQ(s->image(), "b.png");
    EXPECT_EQ(s->imageFile(), "b.png");
    EXPECT_EQ(s->contentSize(), Size(30, 60));
    EXPECT_EQ(s->position(), Vec2(200, 300));
    EXPECT_EQ(s->scaleX(), 2.0f);
    EXPECT_EQ(s->scaleY(), 0.5f);
    EXPECT_EQ(s->anchorPoint(), Vec2(0, 1));
    EXPECT_EQ(s->opacity(), 90);
    EXPECT_EQ(Sprite::create("nothing.png")->contentSize(), kPlaceholderImageSize);
}

// With the SDL backend's measurer a label has its font's size; a font it
// cannot use is named once and estimated. With no measurer at all (no
// backend) every label is estimated, silently.
TEST_F(AssetTest, LabelsMeasureWithTheFontOrEstimateWithoutIt) {
    enginetest::TraceCapture trace;
    engine::sdl::TtfTextMeasurer measurer;
    setTextMeasurer(&measurer);
    const std::filesystem::path font = std::filesystem::path(TOVIMO_ASSETS_DIR) / "Bobbleboddy.ttf";
    ASSERT_TRUE(std::filesystem::exists(font));
    std::filesystem::copy_file(font, dir_ / "real.ttf");
    enginetest::writeFile(dir_ / "zero.ttf", "");
    enginetest::writeFile(dir_ / "junk.ttf", std::string(2000, 'x'));

    Label* real = Label::createWithTTF("Cat", "real.ttf", 40);
    // A copy, because setString below changes the label's own size.
    const Size cat = real->contentSize();
    EXPECT_GT(cat.width, 10.0f);
    EXPECT_GT(cat.height, 20.0f);
    real->setString("Caterpillar");
    EXPECT_GT(real->contentSize().width, cat.width);
    // "Caterpillar" has a descender and "Cat" has none, yet the heights match: the height comes
    // from the font, not from the letters.
    EXPECT_EQ(real->contentSize().height, cat.height);
    EXPECT_EQ(real->anchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(real->color(), colors::white);

    for (int round = 0; round < 2; ++round) {
        for (const char* bad : {"missing.ttf", "zero.ttf", "junk.ttf"}) {
            Label* l = Label::createWithTTF("Hello", bad, 20);
            // The estimate is 0.6 of the font size per character and 1.2 of it in height: "Hello"
            // at 20 gives 60 x 24.
            EXPECT_FLOAT_EQ(l->contentSize().width, 0.6f * 20 * 5) << bad;
            EXPECT_FLOAT_EQ(l->contentSize().height, 1.2f * 20) << bad;
        }
    }
    EXPECT_EQ(trace.logs().size(), 3u);  // one line per bad font file

    // Even real.ttf, measured a moment ago, is now estimated: "Cat" at 40 gives 72 x 48, and the
    // log count stays at 3.
    setTextMeasurer(nullptr);
    Label* estimated = Label::createWithTTF("Cat", "real.ttf", 40);
    EXPECT_FLOAT_EQ(estimated->contentSize().width, 0.6f * 40 * 3);
    EXPECT_FLOAT_EQ(estimated->contentSize().height, 1.2f * 40);
    EXPECT_EQ(trace.logs().size(), 3u);
}

// Assets held in memory, as a phone's packaged assets are: nothing of them
// is in the asset folder. Records every name it is asked for.
class PackedAssets final : public engine::AssetReader {
public:
    std::optional<std::string> read(const std::string& name) override {
        asked.push_back(name);
        auto it = files.find(name);
        if (it == files.end()) return std::nullopt;
        return it->second;
    }
    std::map<std::string, std::string> files;
    std::vector<std::string> asked;
};

class AssetReaderTest : public AssetTest {
protected:
    void SetUp() override {
        AssetTest::SetUp();
        setAssetReader(&packed_);
    }
    void TearDown() override {
        setAssetReader(nullptr);
        AssetTest::TearDown();
    }
    PackedAssets packed_;
};

// Pictures, fonts and plain reads all come from the installed reader, not
// the folder; unsafe names never reach it; taking it out puts the folder
// back and forgets what it served.
TEST_F(AssetReaderTest, EveryReadGoesThroughTheInstalledReader) {
    enginetest::TraceCapture trace;
    packed_.files["pic.png"] = pngHeader(30, 20);
    std::ifstream font(std::string(TOVIMO_ASSETS_DIR) + "/Bobbleboddy.ttf", std::ios::binary);
    packed_.files["packed.ttf"].assign(std::istreambuf_iterator<char>(font), {});
    enginetest::writeFile(dir_ / "loose.png", pngHeader(5, 5));  // in the folder only

    EXPECT_EQ(assetImageSize("pic.png"), Size(30, 20));
    EXPECT_EQ(assetImageSize("loose.png"), kPlaceholderImageSize);
    EXPECT_TRUE(assetExists("pic.png"));
    EXPECT_FALSE(assetExists("loose.png"));
    EXPECT_EQ(readAsset("pic.png"), packed_.files["pic.png"]);

    engine::sdl::TtfTextMeasurer measurer;
    const std::optional<Size> text = measurer.measure("packed.ttf", 40, "Cat");
    ASSERT_TRUE(text.has_value());
    EXPECT_GT(text->width, 10.0f);

    packed_.asked.clear();
    for (const char* bad : {"../pic.png", "/pic.png", ""}) {
        EXPECT_FALSE(readAsset(bad).has_value()) << bad;
        EXPECT_FALSE(assetExists(bad)) << bad;
        EXPECT_EQ(assetImageSize(bad), kPlaceholderImageSize) << bad;
    }
    EXPECT_TRUE(packed_.asked.empty());

    setAssetReader(nullptr);
    EXPECT_EQ(assetImageSize("loose.png"), Size(5, 5));
    EXPECT_EQ(assetImageSize("pic.png"), kPlaceholderImageSize);
}

}  // namespace
