// Requests to Module.host, and the page's way into the trace.
#include "engine/backend/web/js_host.h"

#include <emscripten.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/system/log.h"
#include "engine/trace/trace.h"

extern "C" {
// engine/backend/web/library_web.js
double engine_web_host_call(const char* method, const char* sig, double arg, int byPerson);
int engine_web_host_family_defaults();
int engine_web_host_has_corner();
void engine_web_host_open_corner();

// Writes one trace event for the page (see js_host.h).
EMSCRIPTEN_KEEPALIVE void engine_web_trace(const char* kind, const char* fields) {
    // Building a std::string from a null pointer is undefined, so this check must stay ahead of
    // the parsing.
    if (!engine::trace::enabled() || !kind || !fields) return;
    std::vector<engine::trace::Field> out;
    std::string text(fields);
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        // The last line needs no newline: `end` becomes the text's size, and `at` then lands past
        // it, which ends the loop.
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        const std::size_t a = line.find('\t');
        const std::size_t b = a == std::string::npos ? a : line.find('\t', a + 1);
        // Exactly one type character must stand between the first two tabs, or the line is
        // skipped. "hp<TAB>n<TAB>3" gives a = 2 and b = 4 and passes. Later tabs stay in the
        // value.
        if (b == std::string::npos || b != a + 2) continue;
        const std::string key = line.substr(0, a);
        const std::string value = line.substr(b + 1);
        switch (line[a + 1]) {
            case 's':
                out.push_back({key, engine::trace::str(value)});
                break;
            case 'b':
                out.push_back({key, engine::trace::boolean(value == "1")});
                break;
            case 'n':
                // strtod gives 0 for a value that does not start with a number, so such a field is
                // still written.
                out.push_back({key, engine::trace::num(std::strtod(value.c_str(), nullptr))});
                break;
            default:
                break;
        }
    }
    // Skipped lines don't hold the event back; it goes out with whatever fields were read, even
    // none.
    engine::trace::emit(kind, out);
}

// A method of the page's host threw: one log line, "<method>: <what>".
EMSCRIPTEN_KEEPALIVE void engine_web_host_failed(const char* method, const char* what) {
    engine::log("%s: %s", method ? method : "?", what ? what : "?");
}
}

namespace engine::web {

HostAnswer JsHost::call(const HostRequest& request) {
    // These copies give the C call null-terminated strings that live until it returns.
    const std::string method(request.method);
    const std::string sig(request.signature);
    const double v = engine_web_host_call(method.c_str(), sig.c_str(),
                                          static_cast<double>(request.arg), handlingInput_ ? 1 : 0);
    // NaN stands for no answer, so 0 still counts as one: {true, 0}.
    if (std::isnan(v)) return {};
    return {true, static_cast<float>(v)};
}

FamilyOptions JsHost::familyDefaults() const {
    const int bits = engine_web_host_family_defaults();
    // One bit per option, lowest first: bits = 5 sets the first and third fields and clears the
    // others.
    return {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0};
}

bool JsHost::hasParentsCorner() const {
    return engine_web_host_has_corner() != 0;
}

void JsHost::openParentsCorner() {
    engine_web_host_open_corner();
}

}  // namespace engine::web
