// The key names of scripted input.
#include "engine/platform/keys.h"

#include <cctype>

namespace engine {

namespace {

// Named keys other than letters and digits.
struct KeyName {
    const char* name;
    NamedKey key;
};
// Names here match exactly, in lower case. "f11" is the one entry with no game key, only the
// full-screen flag.
constexpr KeyName kKeyNames[] = {
    {"back", {KeyCode::Back}},      {"escape", {KeyCode::Back}}, {"menu", {KeyCode::Menu}},
    {"enter", {KeyCode::Enter}},    {"space", {KeyCode::Space}}, {"left", {KeyCode::Left}},
    {"right", {KeyCode::Right}},    {"up", {KeyCode::Up}},       {"down", {KeyCode::Down}},
    {"f11", {KeyCode::None, true}},
};

}  // namespace

// The table is tried first, then single characters. "A" and "a" give the same key, while "Enter",
// an empty string or any other unlisted name gives nullopt.
std::optional<NamedKey> keyForName(const std::string& name) {
    for (const KeyName& k : kKeyNames)
        if (name == k.name) return k.key;
    if (name.size() == 1) {
        // The cast to unsigned char matters because tolower is undefined for negative char values.
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
        if (c >= 'a' && c <= 'z') return NamedKey{letterKey(c - 'a')};
        if (c >= '0' && c <= '9') return NamedKey{digitKey(c - '0')};
    }
    return std::nullopt;
}

// Relies on the letter codes being consecutive from A: index 2 gives A + 2, and letterIndex()
// turns that back into 2.
KeyCode letterKey(int index) {
    if (index < 0 || index >= 26) return KeyCode::None;
    return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + index);
}

KeyCode digitKey(int digit) {
    if (digit < 0 || digit > 9) return KeyCode::None;
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Digit0) + digit);
}

int letterIndex(KeyCode code) {
    const int index = static_cast<int>(code) - static_cast<int>(KeyCode::A);
    return index >= 0 && index < 26 ? index : -1;
}

int digitOf(KeyCode code) {
    // Codes below Digit0 give a negative difference, so one range check rejects both sides.
    const int digit = static_cast<int>(code) - static_cast<int>(KeyCode::Digit0);
    return digit >= 0 && digit <= 9 ? digit : -1;
}

}  // namespace engine
