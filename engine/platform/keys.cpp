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
constexpr KeyName kKeyNames[] = {
    {"back", {KeyCode::Back}},      {"escape", {KeyCode::Back}}, {"menu", {KeyCode::Menu}},
    {"enter", {KeyCode::Enter}},    {"space", {KeyCode::Space}}, {"left", {KeyCode::Left}},
    {"right", {KeyCode::Right}},    {"up", {KeyCode::Up}},       {"down", {KeyCode::Down}},
    {"f11", {KeyCode::None, true}},
};

}  // namespace

std::optional<NamedKey> keyForName(const std::string& name) {
    for (const KeyName& k : kKeyNames)
        if (name == k.name) return k.key;
    if (name.size() == 1) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
        if (c >= 'a' && c <= 'z')
            return NamedKey{static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (c - 'a'))};
        if (c >= '0' && c <= '9')
            return NamedKey{static_cast<KeyCode>(static_cast<int>(KeyCode::Digit0) + (c - '0'))};
    }
    return std::nullopt;
}

}  // namespace engine
