// The application base: one registered instance, started by the platform.
#include "engine/app/application.h"

#include "engine/system/log.h"

namespace engine {

namespace {
Application* g_instance = nullptr;
// Constant-initialised, so registering from another file's static
// initializer is safe whatever the order.
StartupHook g_startupHook = nullptr;
}  // namespace

Application::Application() {
    g_instance = this;
}

Application::~Application() {
    if (g_instance == this) g_instance = nullptr;
}

Application* Application::instance() {
    return g_instance;
}

// Runs the product's start-up.
bool startApplication() {
    Application* app = Application::instance();
    if (!app) {
        log("no application object: the start-up hook did not create one");
        return false;
    }
    return app->applicationDidFinishLaunching();
}

bool registerStartupHook(StartupHook hook) {
    g_startupHook = hook;
    return true;
}

bool runStartupHook() {
    if (!g_startupHook) {
        log("no start-up hook registered: nothing creates the application");
        return false;
    }
    g_startupHook();
    return true;
}

}  // namespace engine
