// app/startup.cpp - the one start-up's steps, in their order.
#include "app/startup.h"

#include <cstdio>

#include "engine/system/log.h"
#include "engine/system/phone_log.h"
#include "engine/system/random.h"
#include "engine/system/text_format.h"
#include "engine/trace/trace.h"

namespace tovimo::app {

std::string Program::unreadableScript(const std::string& file, const std::string& why) {
    return "cannot read script " + engine::printableText(file) + ": " + why;
}

int Program::run(int argc, char** argv) {
    // 1. options
    const ParseResult parsed = parseOptions(argc, argv);
    if (parsed.help) {
        std::fputs(help().c_str(), stdout);
        return leaveUnstarted(0);
    }
    if (parsed.version) {
        std::fputs(versionText().c_str(), stdout);
        return leaveUnstarted(0);
    }
    if (parsed.error) return leave(2, *parsed.error);
    const Options& o = parsed.options;
    if (auto why = unsupported(o)) return leave(2, *why);

    // 2. host, trace, script
    host_ = !o.host.empty() ? o.host : defaultHost(o);
    if (o.headless || !o.trace.empty()) {
        if (!engine::trace::open(o.trace)) return leave(2, "cannot open trace file " + o.trace);
    }
    if (auto why = traceOpened(o)) return leave(1, *why);
    // The script, headless or in a window, is read and checked before the
    // game starts.
    if (!o.script.empty()) {
        std::string why;
        const std::optional<std::string> text = engine::script::readScriptFile(o.script, &why);
        if (!text) return leave(2, unreadableScript(o.script, why));
        script_ = engine::script::parseScript(*text);
        if (script_->error) {
            // Same form as a runtime script error: "line N: ...".
            std::fprintf(stderr, "%s\n", script_->error->message.c_str());
            return leave(2, {});
        }
    }
    if (auto why = findHost(o)) return leave(2, *why);

    // 3. assets and the random source
    setUpAssets(o);
    if (!o.arc4random.empty()) engine::setArc4randomSequence(o.arc4random);

    // 4. the platform and the host
    if (auto why = installPlatform(o)) return leave(1, *why);
    // The game's debug log writes a few lines every frame (the level screen's
    // unlock poll, the scale poll), which would bury the terminal: it goes to
    // the trace, and to standard error only when asked. Script errors and
    // failures are printed on their own, whatever this says.
    const bool debugLog = debugLogToStderr(o);
    engine::setLogToStderr(debugLog);
    engine::setAndroidDebugLogToStderr(debugLog);

    // 5. start
    if (!startGame(o)) return leave(1, "the game did not start");

    // 6. the loop
    return loop(o);
}

}  // namespace tovimo::app
