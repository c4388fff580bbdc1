// The trace's JSON: string escaping, numbers, whole lines, and the log
// functions that feed it.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <sstream>

#include "engine/system/log.h"
#include "engine/system/phone_log.h"
#include "tests/support/trace_capture.h"

namespace {

using engine::trace::num;
using engine::trace::str;
using tovimo::test::json;
using tovimo::test::TraceCapture;

// The expected text includes the surrounding quotes, because str() returns a complete JSON string
// literal and not just the escaped characters.
struct EscapeCase {
    std::string input;
    std::string expected;  // the JSON text
};

TEST(TraceJson, StringsAreEscapedAndInvalidUtf8Replaced) {
    // The bytes EF BF BD are U+FFFD, the replacement character, and one is written for each
    // invalid byte: the cut sequence E2 82 gives two, the surrogate ED A0 80 gives three. The
    // "nul" case passes its length, 5, since a plain literal would end at the NUL and drop the
    // "x".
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

// JSON has no NaN or infinity, so these become null, and the sign of -0.0 is dropped. numFloat()
// works at float precision: 0.1f widened to double would need 0.10000000149011612 to round-trip.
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

// num() has a fast path of its own for the clock's range; it must give
// std::to_chars's text exactly, or the traces would change.
TEST(TraceValues, NumbersInTheClocksRangeAreWrittenAsToCharsWritesThem) {
    // std::to_chars writes no terminating NUL, so the string is built from the range up to
    // res.ptr. The shortest form of a double fits easily in 64 characters.
    const auto toChars = [](double v) {
        char buf[64];
        const auto res = std::to_chars(buf, buf + sizeof buf, v);
        return std::string(buf, res.ptr);
    };
    int differ = 0;
    const auto check = [&](double v) {
        // Zero is left out because the two differ there by design: std::to_chars writes -0.0 as
        // "-0", num() as "0".
        if (v == 0.0) return;
        const std::string got = num(v), want = toChars(v);
        // Every mismatch is counted, but just the first five are printed, so a broken fast path
        // does not flood the output. The check on differ at the end of the test still gives the
        // full number.
        if (got != want && ++differ <= 5) ADD_FAILURE() << want << " written as " << got;
    };
    // Every frame clock of the first three hours, and the frame's middle.
    for (int frame = 1; frame < 60 * 60 * 60 * 3; ++frame) {
        // Frames run at 60 per second, so frame 90 checks 1.5 and then 90.5 / 60, and the last
        // frame lies just below 10800 seconds.
        check(frame / 60.0);
        check((frame + 0.5) / 60.0);
    }
    // The fixed seed makes a failure repeatable. The range extends below 0.01 and above 10000, the
    // two values whose nearest smaller doubles are also checked by hand below.
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> wide(0.005, 20000.0);
    for (int i = 0; i < 300000; ++i) {
        const double v = wide(rng);
        check(v);
        check(static_cast<float>(v));        // a float's value
        // For example, 0.3 becomes 307 / 1024, which is exactly 0.2998046875.
        check(std::round(v * 1024) / 1024);  // few binary digits: decimal ties
        check(std::nextafter(v, 0.0));
        check(std::round(v * 1000) / 1000);  // few decimal digits
    }
    for (double v :
         {0.01, 0.1, 1.0, 2.0, 0.5, 0.25, 1024.0, 9999.999999999998, 10000.0, 0.009999999999999998})
        check(v);
    EXPECT_EQ(differ, 0);
}

// The clock is set before emit() because an event carries the clock of the moment it is emitted.
TEST(TraceSink, EveryEventIsOneLineWithClockAndName) {
    TraceCapture capture;
    engine::trace::setClock(2.5);
    engine::trace::emit("custom", {{"text", str("line\nbreak")}, {"n", num(3)}});
    // Readable before the trace is closed, once flushed (TraceCapture does).
    const auto events = capture.events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["t"], 2.5);
    EXPECT_EQ(events[0]["ev"], "custom");
    EXPECT_EQ(events[0]["text"], "line\nbreak");
    EXPECT_EQ(events[0]["n"], 3);
    // Looking up parsed fields by name says nothing about their order, so the raw line is compared
    // too: rfind() with position 0 matches only at the start, which pins "t" first and "ev"
    // second.
    EXPECT_EQ(capture.lines()[0].rfind("{\"t\":2.5,\"ev\":\"custom\"", 0), 0u);
}

// A trace file that stops growing (RLIMIT_FSIZE stands in for a full disk:
// the write that crosses the limit is cut short, the next one fails) keeps
// only whole lines, says so once on standard error and reports failed().
TEST(TraceSink, AFullDiskLeavesWholeLinesAndIsSaidOnce) {
    const std::string folder = tovimo::test::makeTempDir();
    const std::string file = folder + "/trace.jsonl", err = folder + "/stderr.txt";
    // The size limit, the ignored signal and the redirected standard error affect a whole process,
    // so they are set in a child and the other tests keep their own. The child reports through its
    // exit code: 90 and 91 are setup failures, 92 a missing failed().
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // By default SIGXFSZ kills the process. Ignored, it lets the write return an error, which
        // is the path under test.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{5000, 5000};
        setrlimit(RLIMIT_FSIZE, &limit);
        if (!freopen(err.c_str(), "w", stderr)) _exit(90);
        // The child inherits the parent's trace state, so a trace left open there is closed before
        // a new one is started.
        engine::trace::close();
        if (!engine::trace::open(file)) _exit(91);
        // This emits 600 lines of more than 50 bytes each, far beyond the 5000 allowed, so the
        // limit is hit early and many later writes are attempted after the failure.
        for (int frame = 1; frame <= 200; ++frame) {
            engine::trace::setClock(frame / 60.0);
            for (int i = 0; i < 3; ++i)
                engine::trace::emit("line", {{"text", str("some text of a frame")}, {"i", num(i)}});
        }
        // Closing comes first so that lines still held in memory have been dealt with when
        // failed() is read; the failure must therefore outlast close().
        engine::trace::close();
        _exit(engine::trace::failed() ? 0 : 92);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "92: the failure was not reported";
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    ASSERT_FALSE(text.empty());
    EXPECT_LE(text.size(), 5000u);
    // std::getline also accepts a last line without a newline, so the loop below would not notice
    // one that lost only its line end.
    EXPECT_EQ(text.back(), '\n') << "a torn last line";
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(json::parse(line, nullptr, false).is_object()) << line;
    std::ifstream errIn(err);
    const std::string errText((std::istreambuf_iterator<char>(errIn)), {});
    EXPECT_EQ(std::count(errText.begin(), errText.end(), '\n'), 1) << errText;
    EXPECT_NE(errText.find("trace"), std::string::npos) << errText;
}

// Lines gathered in a frame are written when the next frame starts.
TEST(TraceSink, AFramesLinesAreWrittenWhenTheNextFrameStarts) {
    const std::string file = tovimo::test::makeTempDir() + "/trace.jsonl";
    ASSERT_TRUE(engine::trace::open(file));
    // The size is read from the file system, so lines still held in memory do not count.
    const auto size = [&file] { return std::filesystem::file_size(file); };
    engine::trace::setClock(1.0);
    engine::trace::emit("a", {});
    engine::trace::emit("b", {});
    EXPECT_EQ(size(), 0u);
    engine::trace::setClock(1.0 + 1.0 / 60);
    // Both lines keep the clock they were emitted at, 1, although the write happens at the next
    // frame. Each takes 17 bytes with its newline, 34 in all.
    EXPECT_EQ(size(), std::string("{\"t\":1,\"ev\":\"a\"}\n{\"t\":1,\"ev\":\"b\"}\n").size());
    engine::trace::close();
}

TEST(TraceSink, ClosedTraceWritesNothing) {
    const std::string file = tovimo::test::makeTempDir() + "/trace.jsonl";
    ASSERT_TRUE(engine::trace::open(file));
    engine::trace::emit("kept", {});
    engine::trace::close();
    EXPECT_FALSE(engine::trace::enabled());
    engine::trace::emit("ignored", {});
    // Lines are written when the clock moves on, so without this step a wrongly gathered "ignored"
    // line could stay in memory unnoticed.
    engine::trace::setClock(engine::trace::clock() + 1.0);  // a new frame would write it
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\"kept\""), std::string::npos) << text;
    EXPECT_EQ(text.find("ignored"), std::string::npos) << text;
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
        // The trace is open only in the cases that want it, and the capture's destructor closes it
        // at the end of each pass, before the next case starts.
        std::optional<TraceCapture> capture;
        if (c.toTrace) capture.emplace();
        engine::setLogToStderr(c.toStderr);
        testing::internal::CaptureStderr();
        // The counter keeps running across cases, so only the difference counts. With both sinks
        // it must be 50 for 50 lines, not 100.
        const std::uint64_t before = engine::logFormatCount();
        for (int i = 0; i < kLines; ++i) engine::log("continues call= %f", 1.0);
        const std::uint64_t formatted = engine::logFormatCount() - before;
        const std::string err = testing::internal::GetCapturedStderr();
        engine::setLogToStderr(false);
        EXPECT_EQ(formatted, c.formatsPerLine * kLines) << c.name;
        std::size_t errLines = 0;
        // The searched text ends in a newline that the format lacks, so this also checks that
        // standard error gets one line per call.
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
    // The whole text is 1004 characters long, and the "|7>" after the word shows that the end was
    // not cut off.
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
    // 99 matches none of the named priorities and must give "?" instead of being dropped.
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
    // The extra event is the call with a null tag, which is still recorded, last and with an empty
    // tag.
    ASSERT_EQ(events.size(), std::size(cases) + 1);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(events[i]["prio"], cases[i].letter);
        EXPECT_EQ(events[i]["tag"], "main");
        EXPECT_EQ(events[i]["text"], "value " + std::to_string(cases[i].prio));
    }
    EXPECT_EQ(events.back()["tag"], "");
}

}  // namespace
