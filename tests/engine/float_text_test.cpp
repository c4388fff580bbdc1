// The printf/strtod fallback of engine/core/float_text.h against the C++
// library's own <charconv>, which it stands in for where that has no
// floating-point overloads (the browser build).
#include "engine/core/float_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// With no format given, to_chars writes the shortest text that reads back as the same double. It
// adds no terminating zero, so the string is cut at the returned pointer.
std::string libraryText(double v) {
    char buf[64];
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

// A float needs its own overload: 0.1f is "0.1" as a float, but widened to double it would need
// many more digits.
std::string libraryText(float v) {
    char buf[64];
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

// Values where fixed and scientific trade places, the clock's frame steps,
// powers of ten, the ends of the ranges.
const std::vector<double> kDoubles = {
    0.1,
    -0.1,
    1,
    -1,
    0.5,
    2.5,
    10,
    100,
    120,
    1000,
    1e5,
    123456,
    1e15,
    1e16,
    1e20,
    1e21,
    1e22,
    1e23,
    1.5e300,
    1e-4,
    1e-5,
    0.000123,
    1.0 / 60,
    2.0 / 60,
    11.5,
    11.516666666666667,
    1024,
    768,
    0.3,
    1.0 / 3,
    2.0 / 3,
    123.456,
    9007199254740993.0,
    4.9406564584124654e-324,
    std::numeric_limits<double>::max(),
    std::numeric_limits<double>::min(),
    std::numeric_limits<double>::epsilon(),
    5e-324,
    1.7976931348623157e308,
    100.5,
    1234567.0,
};

TEST(FloatText, PortableDoubleWritesWhatToCharsWrites) {
    for (double v : kDoubles) {
        EXPECT_EQ(engine::portable::shortestText(v), libraryText(v)) << v;
        EXPECT_EQ(engine::portable::shortestText(-v), libraryText(-v)) << -v;
    }
    // The fixed seed gives the same numbers on every run, so a failure can be repeated.
    std::mt19937_64 gen(12345);
    for (int i = 0; i < 20000; ++i) {
        uint64_t bits = gen();
        double v;
        // Random bit patterns reach the whole exponent range, which random decimal values would
        // hardly do. NaN, infinities and zeros are skipped.
        std::memcpy(&v, &bits, sizeof v);
        if (!std::isfinite(v) || v == 0) continue;
        ASSERT_EQ(engine::portable::shortestText(v), libraryText(v)) << bits;
    }
    // Numbers as the game makes them: frames, positions, a few decimals.
    for (int i = 0; i < 20000; ++i) {
        // The divisor runs from 1 to 1000, so it is never zero.
        const double v =
            static_cast<double>(gen() % 2000000) / static_cast<double>(1 + gen() % 1000);
        ASSERT_EQ(engine::portable::shortestText(v), libraryText(v)) << v;
    }
}

TEST(FloatText, PortableFloatWritesWhatToCharsWrites) {
    for (double d : kDoubles) {
        const float v = static_cast<float>(d);
        // Narrowing takes some entries out of a float's range: 1.5e300 becomes infinity and 5e-324
        // becomes zero.
        if (!std::isfinite(v) || v == 0) continue;
        EXPECT_EQ(engine::portable::shortestText(v), libraryText(v)) << v;
    }
    std::mt19937 gen(54321);
    for (int i = 0; i < 20000; ++i) {
        uint32_t bits = gen();
        float v;
        std::memcpy(&v, &bits, sizeof v);
        if (!std::isfinite(v) || v == 0) continue;
        ASSERT_EQ(engine::portable::shortestText(v), libraryText(v)) << bits;
    }
}

TEST(FloatText, PortableParseReadsWhatFromCharsReads) {
    // Several entries are ones strtod takes but from_chars does not, such as "+1", " 1" and
    // "0x10", so the fallback has to refuse them itself.
    const char* cases[] = {
        "0",
        "1",
        "-1",
        "1.5",
        ".5",
        "5.",
        "1e5",
        "1E5",
        "1e+5",
        "1e-5",
        "-0.25",
        "inf",
        "-inf",
        "nan",
        "INF",
        "",
        "-",
        "+1",
        " 1",
        "1 ",
        "0x10",
        "1e",
        "1e+",
        "e5",
        "1..2",
        "1.2.3",
        "abc",
        "1e400",
        "-1e400",
        "12abc",
        "1.7976931348623157e308",
        "0.016666666666666666",
        "infinity",
        "nan(1)",
        ".",
        "-.5",
    };
    for (const char* text : cases) {
        const std::string s = text;
        double expected = -123;
        auto res = std::from_chars(s.data(), s.data() + s.size(), expected);
        // from_chars may succeed on a prefix: for "12abc" it reads 12 and stops at the "a". Only a
        // parse that uses the whole text counts.
        const bool libraryOk = res.ec == std::errc() && res.ptr == s.data() + s.size();
        double got = -123;
        const bool ok = engine::portable::parseWholeDouble(s, got);
        EXPECT_EQ(ok, libraryOk) << "'" << s << "'";
        // NaN is unequal even to itself, so for it only the success flags are compared.
        if (ok && libraryOk && !std::isnan(expected)) {
            EXPECT_EQ(got, expected) << "'" << s << "'";
        }
        // A failed parse must leave the output as it was. The library's value is no guide here,
        // since "1 " sets expected to 1 before the whole-text check fails.
        if (!ok) {
            EXPECT_EQ(got, -123) << "'" << s << "'";
        }
    }
}

}  // namespace
