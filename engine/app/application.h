// engine/app/application.h - the application object the platform drives.
//
// The product defines one subclass and creates it from its start-up hook,
// which it registers with registerStartupHook(). The platform shell then
// calls startApplication(), which calls applicationDidFinishLaunching(), and
// hands control to its main loop, which delivers the background and
// foreground events.
#pragma once

#include <string>

namespace engine {

class Application {
public:
    Application();
    virtual ~Application();
    static Application* instance();

    // The title of the desktop window ("" for none).
    virtual std::string windowTitle() const { return {}; }
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
};

// Starts the registered application: applicationDidFinishLaunching(). False (with a log line) when
// the start-up hook created no application object, else the start-up's own result.
bool startApplication();

// The product's start-up hook: it creates the application object. The
// program's start-up runs it once; on the phone the library-load hook
// (engine/jni) does, before the hooks that need the Java VM.
using StartupHook = void (*)();
// Registers the hook; the product does it from a static initializer, so that
// the hook is in place before the library-load hook runs. A later call
// replaces the hook. Returns true, for use as an initializer.
bool registerStartupHook(StartupHook hook);
// Runs the registered hook. False, with one log line, when there is none.
bool runStartupHook();

}  // namespace engine
