/*
 * Turns floating-point values into short text that reads back as the same value, and reads such
 * text back as a double. The writing fallback searches for the fewest digits that survive a round
 * trip, then lays them out in fixed and scientific form and keeps the shorter. The reading
 * fallback checks the grammar before it lets strtod convert. A library feature macro decides
 * whether the public functions use <charconv> or forward to these fallbacks, which are compiled
 * either way.
 */
#include "engine/core/float_text.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace engine {

namespace {

// The shortest digits of `v` that read back as it: "d.ddde+XX" from printf,
// split into the digits and the decimal exponent.
template <typename T>
void shortestDigits(T v, std::string& digits, int& exponent, bool& negative) {
    char buf[64];
    // Precision counts significant digits, so the first one that round-trips is the shortest.
    // Seventeen are enough for every finite double, which bounds the search.
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*e", precision - 1, static_cast<double>(v));
        // Reading back must happen in T's own width: 0.1f stops at one digit because
        // strtof("1e-01") gives 0.1f again, while the double 0.1 differs from the widened 0.1f.
        const T back = sizeof(T) == sizeof(float) ? static_cast<T>(std::strtof(buf, nullptr))
                                                  : static_cast<T>(std::strtod(buf, nullptr));
        if (back == v) break;
    }
    const std::string text = buf;
    negative = text[0] == '-';
    const std::size_t e = text.find('e');
    digits.clear();
    for (std::size_t i = negative ? 1 : 0; i < e; ++i) {
        if (text[i] != '.') digits += text[i];
    }
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    // Skips the 'e' itself; atoi accepts the sign, so "e+21" yields 21 and "e-05" yields -5.
    exponent = std::atoi(text.c_str() + e + 1);
}

template <typename T>
std::string shortest(T v) {
    std::string digits;
    int exp = 0;
    bool negative = false;
    shortestDigits(v, digits, exp, negative);
    const int n = static_cast<int>(digits.size());

    std::string scientific = digits.substr(0, 1);
    if (n > 1) scientific += "." + digits.substr(1);
    char e[16];
    // At least two exponent digits, as to_chars writes them; the padding counts in the length
    // comparison below.
    std::snprintf(e, sizeof e, "e%c%02d", exp < 0 ? '-' : '+', exp < 0 ? -exp : exp);
    scientific += e;

    std::string fixed;
    // With n digits and the point after the first, no fraction is left once exp reaches n - 1:
    // 1200 has digits "12" and exp 3.
    if (exp >= n - 1) {
        // A whole number in fixed form is written exactly, as to_chars does
        // (1.2003693070755666e19 is "12003693070755665920").
        char whole[400];
        std::snprintf(whole, sizeof whole, "%.0f", static_cast<double>(v < 0 ? -v : v));
        fixed = whole;
    } else if (exp < 0) {
        // 0.001 has digit "1" and exp -3, so two zeros go between the point and the digit.
        fixed = "0." + std::string(static_cast<std::size_t>(-exp - 1), '0') + digits;
    } else {
        // 12.5 has digits "125" and exp 1, so the point goes after two digits.
        const auto point = static_cast<std::size_t>(exp) + 1;
        fixed = digits.substr(0, point) + "." + digits.substr(point);
    }
    // 0.001 ties with "1e-03" at five characters and stays fixed; 0.0001 needs six against five
    // and becomes "1e-04".
    const std::string& chosen = fixed.size() <= scientific.size() ? fixed : scientific;
    return negative ? "-" + chosen : chosen;
}

// Whether `t` is a number as from_chars reads one in its general format:
// [-] then digits with at most one point (at least one digit), then an
// optional exponent; or [-] inf, infinity, nan, nan(...).
bool looksLikeNumber(std::string_view t) {
    std::size_t i = 0;
    if (i < t.size() && t[i] == '-') ++i;
    std::string rest;
    for (std::size_t j = i; j < t.size(); ++j)
        rest += static_cast<char>(std::tolower(static_cast<unsigned char>(t[j])));
    if (rest == "inf" || rest == "infinity" || rest == "nan") return true;
    if (rest.size() > 5 && rest.compare(0, 4, "nan(") == 0 && rest.back() == ')') {
        for (std::size_t j = 4; j + 1 < rest.size(); ++j) {
            if (!std::isalnum(static_cast<unsigned char>(rest[j])) && rest[j] != '_') return false;
        }
        return true;
    }
    bool digit = false, point = false;
    for (; i < t.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(t[i]))) {
            digit = true;
        } else if (t[i] == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    // Accepts "5." and ".5" but turns away "-" and "." alone.
    if (!digit) return false;
    if (i == t.size()) return true;
    if (t[i] != 'e' && t[i] != 'E') return false;
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    // An exponent marker needs digits after it; "1e" has a valid prefix but is not a number as a
    // whole.
    if (i == t.size()) return false;
    for (; i < t.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(t[i]))) return false;
    }
    return true;
}

}  // namespace

namespace portable {

std::string shortestText(double v) {
    return shortest(v);
}

std::string shortestText(float v) {
    return shortest(v);
}

bool parseWholeDouble(std::string_view text, double& out) {
    // strtod alone would also take leading spaces, a plus sign and hexadecimal, so the grammar is
    // checked first.
    if (!looksLikeNumber(text)) return false;
    // A string_view need not end in a null character, which strtod relies on to stop.
    const std::string copy(text);
    // strtod sets errno on a range error but never clears it, so an older ERANGE would otherwise
    // be mistaken for this call's.
    errno = 0;
    const double value = std::strtod(copy.c_str(), nullptr);
    if (errno == ERANGE) return false;
    out = value;
    return true;
}

}  // namespace portable

#if defined(__cpp_lib_to_chars)

std::string shortestText(double v) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    // to_chars writes no terminator; res.ptr marks the end of the text.
    return std::string(buf, res.ptr);
}

std::string shortestText(float v) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

bool parseWholeDouble(std::string_view text, double& out) {
    double value = 0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars succeeds on a numeric prefix, so "1.5x" is refused only because the end pointer
    // stops at the x.
    if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return false;
    out = value;
    return true;
}

#else

std::string shortestText(double v) {
    return portable::shortestText(v);
}

std::string shortestText(float v) {
    return portable::shortestText(v);
}

bool parseWholeDouble(std::string_view text, double& out) {
    return portable::parseWholeDouble(text, out);
}

#endif

}  // namespace engine
