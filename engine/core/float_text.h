// engine/core/float_text.h - floating-point numbers to and from text, exactly
// as std::to_chars and std::from_chars write and read them.
//
// A C++ library without the floating-point overloads of <charconv> (the one
// emscripten ships is such a library) gets a fallback built on printf and
// strtod that gives the same text: the shortest digits that read back as the
// same value, fixed or scientific, whichever is shorter (fixed on a tie).
#pragma once

#include <string>
#include <string_view>

namespace engine {

// The shortest text that reads back as `v` ("0.1", "1e+21", "-2.5"). Finite
// values only; NaN and infinities are the caller's to handle.
std::string shortestText(double v);
std::string shortestText(float v);

// Reads the whole of `text` as a double the way std::from_chars does (no
// leading space or plus sign, no hexadecimal; "inf" and "nan" are read).
// False, with `out` untouched, when it is not one number or out of range.
bool parseWholeDouble(std::string_view text, double& out);

// The printf and strtod versions, which the three above use when the C++
// library has no floating-point <charconv>; here on every build so that
// tests can hold them against the library's.
namespace portable {
std::string shortestText(double v);
std::string shortestText(float v);
bool parseWholeDouble(std::string_view text, double& out);
}  // namespace portable

}  // namespace engine
