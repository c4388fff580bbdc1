// engine/app/application.h - the application object the platform drives.
//
// The product defines one subclass and creates it from its start-up hook. The
// platform shell then calls run(): it asks for the GL context attributes,
// calls applicationDidFinishLaunching(), and hands control to its main loop,
// which delivers the background and foreground events.
#pragma once

#include <jni.h>

namespace engine {

class Application {
public:
    Application();
    virtual ~Application();
    static Application* instance();

    virtual void initGLContextAttrs() {}
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
};

// Starts the registered application: initGLContextAttrs(), then
// applicationDidFinishLaunching(). False (with a log line) when the start-up
// hook created no application object, else the start-up's own result.
bool startApplication();

}  // namespace engine

// The product's start-up hook. The library-load hook (JNI_OnLoad) calls it once
// with the JNI environment; a shell without a Java VM calls it with null.
extern "C" void tovimo_android_app_init(JNIEnv* env);
