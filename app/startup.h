// app/startup.h - the one start-up every program runs: the desktop shell
// (window and headless), the page, and a port's own program.
//
// Program::run() goes through the same steps in the same order for all of
// them; a program supplies its backend and host by overriding the steps
// that differ:
//   1. options: parse, --help / --version, bad options (exit code 2)
//   2. the host's name, the trace, the script (read and checked)
//   3. assets and the random source
//   4. the platform and the host, installed before the game starts
//   5. start: the start-up hook and the first scene
//   6. the loop: the script's fixed clock, or a person playing
// Every failure before the loop is one line on standard error and an exit
// code through leave(): 2 for what was asked wrongly, 1 for what could not
// be done.
#pragma once

#include <optional>
#include <string>

#include "app/options.h"
#include "engine/script/script.h"

namespace tovimo::app {

class Program {
public:
    virtual ~Program() = default;

    // The whole start-up and then the loop; what main returns.
    int run(int argc, char** argv);

protected:
    // --- ending ---------------------------------------------------------
    // Ends the run with `code`: "tovimo: message" on standard error first
    // when there is a message. Returns what main returns (a program whose
    // run ends elsewhere, as the page's, returns 0; the shell never returns).
    virtual int leave(int code, const std::string& message) = 0;
    // Ends a run that printed --help or --version and started nothing.
    virtual int leaveUnstarted(int code) { return code; }

    // --- 1. options -------------------------------------------------------
    // What --help prints here.
    virtual std::string help() { return helpText(); }
    // A combination of options this program cannot run, or none.
    virtual std::optional<std::string> unsupported(const Options& /*o*/) { return std::nullopt; }

    // --- 2. host, trace, script -------------------------------------------
    // The host when --host is not given.
    virtual std::string defaultHost(const Options& o) = 0;
    // Right after the trace is open, before the script is read: work that
    // may run beside the rest of the start-up begins here. A message ends
    // the run with exit code 1.
    virtual std::optional<std::string> traceOpened(const Options& /*o*/) { return std::nullopt; }
    // The line that says a script file cannot be read.
    virtual std::string unreadableScript(const std::string& file, const std::string& why);
    // Once the script is checked: the host is looked up. A message ends the
    // run with exit code 2.
    virtual std::optional<std::string> findHost(const Options& /*o*/) { return std::nullopt; }

    // --- 3. assets ----------------------------------------------------------
    // Sets the asset folder (or reader) up.
    virtual void setUpAssets(const Options& o) = 0;

    // --- 4. platform and host -------------------------------------------------
    // Opens the store, creates and installs the platform with its host. A
    // message ends the run with exit code 1.
    virtual std::optional<std::string> installPlatform(const Options& o) = 0;

    // --- 5. start ---------------------------------------------------------------
    // The host's start-up hook and the game's first scene; false when the
    // game did not start.
    virtual bool startGame(const Options& o) = 0;

    // --- 6. the loop --------------------------------------------------------------
    // Runs the script (headless) or the played game; what run() returns.
    virtual int loop(const Options& o) = 0;

    // The host's name (--host, or defaultHost), once the trace is open.
    const std::string& host() const { return host_; }
    // The checked script (--script), once it has been read.
    std::optional<engine::script::Script>& script() { return script_; }

private:
    std::string host_;
    std::optional<engine::script::Script> script_;
};

}  // namespace tovimo::app
