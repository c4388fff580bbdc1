// The trace's JSON: string escaping, numbers, whole lines, and the log
// functions that feed it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "engine/system/android_log.h"
#include "engine/system/log.h"
#include "tests/support/trace_capture.h"

namespace {

using engine::trace::num;
using engine::trace::str;
using tovimo::test::json;
using tovimo::test::TraceCapture;

struct EscapeCase {
    std::string input;
    std::string expected;  // the JSON text
};

TEST(TraceJson, StringsAreEscapedAndInvalidUtf8Replaced) {
    const EscapeCase cases[] = {
        {"plain", "\"plain\""},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"back\\slash", R"("back\\slash")"},
        {"a\nb\tc\r", R"("a\nb\tc\r")"},
        {std::string("nul\0x", 5), R"("nul\u0000x")"},
        {"\x01\x1f", R"("\u0001\u001f")"},
        {"caf\xC3\xA9 \xF0\x9F\x8D\x8E", "\"caf\xC3\xA9 \xF0\x9F\x8D\x8E\""},  // valid UTF-8 kept
        {"bad \xFF end", "\"bad \xEF\xBF\xBD end\""},                          // stray byte
        {"cut \xE2\x82", "\"cut \xEF\xBF\xBD\xEF\xBF\xBD\""},                  // truncated sequence
        {"over \xC0\xAF", "\"over \xEF\xBF\xBD\xEF\xBF\xBD\""},                // overlong '/'
        {"surrogate \xED\xA0\x80", "\"surrogate \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
    };
    for (const EscapeCase& c : cases) {
        const std::string out = str(c.input);
        EXPECT_EQ(out, c.expected) << "input: " << c.input;
        // Whatever went in, a JSON parser reads the result back.
        EXPECT_FALSE(json::parse(out, nullptr, false).is_discarded()) << out;
    }
}

TEST(TraceJson, NumbersAreShortestRoundTrip) {
    EXPECT_EQ(num(1.0 / 60.0), "0.016666666666666666");
    EXPECT_EQ(num(0.1), "0.1");
    EXPECT_EQ(num(2), "2");
    EXPECT_EQ(num(-0.0), "0");
    EXPECT_EQ(num(-1.5), "-1.5");
    EXPECT_EQ(num(std::numeric_limits<double>::quiet_NaN()), "null");
    EXPECT_EQ(num(std::numeric_limits<double>::infinity()), "null");
    EXPECT_EQ(engine::trace::numFloat(0.1f), "0.1");
    for (double v : {1.0 / 3.0, 1e-300, 123456789.125, 1e21}) {
        EXPECT_EQ(json::parse(num(v)).get<double>(), v) << num(v);
    }
}

TEST(TraceSink, EveryEventIsOneFlushedLineWithClockAndName) {
    TraceCapture capture;
    engine::trace::setClock(2.5);
    engine::trace::emit("custom", {{"text", str("line\nbreak")}, {"n", num(3)}});
    // Flushed already: readable before the trace is closed.
    const auto events = capture.events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["t"], 2.5);
    EXPECT_EQ(events[0]["ev"], "custom");
    EXPECT_EQ(events[0]["text"], "line\nbreak");
    EXPECT_EQ(events[0]["n"], 3);
    EXPECT_EQ(capture.lines()[0].rfind("{\"t\":2.5,\"ev\":\"custom\"", 0), 0u);
}

TEST(TraceSink, ClosedTraceWritesNothing) {
    engine::trace::close();
    EXPECT_FALSE(engine::trace::enabled());
    engine::trace::emit("ignored", {});  // must not crash
    EXPECT_FALSE(engine::trace::open(tovimo::test::makeTempDir() + "/missing/dir/trace.jsonl"));
    EXPECT_FALSE(engine::trace::enabled());
}

TEST(TraceLogs, DebugLogIsFormattedWithoutNewline) {
    TraceCapture capture;
    engine::setLogToStderr(false);
    engine::log("X=%3.0f y=%3.0f\n", 12.0, 700.4);
    engine::log("%s", "");
    const auto logs = capture.events("log");
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_EQ(logs[0]["text"], "X= 12 y=700");
    EXPECT_EQ(logs[1]["text"], "");
}

// Formatting is the cost of a log line: a line nobody wants is not
// formatted, and one that goes to both sinks is formatted once.
TEST(TraceLogs, DebugLogFormatsOnlyForSinksThatWantTheLineAndOnceForAll) {
    struct Case {
        const char* name;
        bool toStderr;
        bool toTrace;
        std::uint64_t formatsPerLine;
    };
    const Case cases[] = {{"no sink", false, false, 0},
                          {"standard error only", true, false, 1},
                          {"trace only", false, true, 1},
                          {"both sinks", true, true, 1}};
    constexpr int kLines = 50;
    for (const Case& c : cases) {
        std::optional<TraceCapture> capture;
        if (c.toTrace) capture.emplace();
        engine::setLogToStderr(c.toStderr);
        testing::internal::CaptureStderr();
        const std::uint64_t before = engine::logFormatCount();
        for (int i = 0; i < kLines; ++i) engine::log("continues call= %f", 1.0);
        const std::uint64_t formatted = engine::logFormatCount() - before;
        const std::string err = testing::internal::GetCapturedStderr();
        engine::setLogToStderr(false);
        EXPECT_EQ(formatted, c.formatsPerLine * kLines) << c.name;
        std::size_t errLines = 0;
        for (std::size_t at = 0; (at = err.find("continues call= 1.000000\n", at)) != err.npos;
             ++at)
            ++errLines;
        EXPECT_EQ(errLines, c.toStderr ? std::size_t{kLines} : 0u) << c.name;
        if (capture) {
            const auto logs = capture->events("log");
            ASSERT_EQ(logs.size(), std::size_t{kLines}) << c.name;
            EXPECT_EQ(logs[0]["text"], "continues call= 1.000000") << c.name;
        }
    }
}

TEST(TraceLogs, LongLinesAreFormattedWhole) {
    TraceCapture capture;
    engine::setLogToStderr(false);
    const std::string word(1000, 'w');
    engine::log("<%s|%d>", word.c_str(), 7);
    const auto logs = capture.events("log");
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0]["text"], "<" + word + "|7>");
}

TEST(TraceLogs, AndroidLogCarriesPriorityLetterAndTag) {
    TraceCapture capture;
    struct Case {
        int prio;
        const char* letter;
    };
    const Case cases[] = {{ANDROID_LOG_VERBOSE, "V"},
                          {ANDROID_LOG_DEBUG, "D"},
                          {ANDROID_LOG_INFO, "I"},
                          {ANDROID_LOG_WARN, "W"},
                          {ANDROID_LOG_ERROR, "E"},
                          {ANDROID_LOG_FATAL, "F"},
                          {99, "?"}};
    for (const Case& c : cases) __android_log_print(c.prio, "main", "value %d", c.prio);
    __android_log_print(ANDROID_LOG_DEBUG, nullptr, "no tag");
    const auto events = capture.events("android_log");
    ASSERT_EQ(events.size(), std::size(cases) + 1);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(events[i]["prio"], cases[i].letter);
        EXPECT_EQ(events[i]["tag"], "main");
        EXPECT_EQ(events[i]["text"], "value " + std::to_string(cases[i].prio));
    }
    EXPECT_EQ(events.back()["tag"], "");
}

}  // namespace
