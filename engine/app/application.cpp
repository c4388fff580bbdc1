// The application base: one registered instance, started by the platform.
#include "engine/app/application.h"

#include "engine/system/log.h"

namespace engine {

namespace {
Application* g_instance = nullptr;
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

// Asks for the context attributes, then runs the product's start-up.
bool startApplication() {
    Application* app = Application::instance();
    if (!app) {
        log("no application object: the start-up hook did not create one");
        return false;
    }
    app->initGLContextAttrs();
    return app->applicationDidFinishLaunching();
}

}  // namespace engine
