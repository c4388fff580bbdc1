// app/app_delegate.cpp - start-up, background and foreground, and the hook
// that creates the application object when the library is loaded.
#include "app/app_delegate.h"

#include <jni.h>

#include "app/globals.h"
#include "engine/engine.h"
#include "screens/loading_screen.h"

void AppDelegate::initGLContextAttrs() {
    engine::GLContextAttrs attrs;
    attrs.red = 8;
    attrs.green = 8;
    attrs.blue = 8;
    attrs.alpha = 8;
    attrs.depth = 24;
    attrs.stencil = 8;
    engine::GLView::setGLContextAttrs(attrs);
}

bool AppDelegate::applicationDidFinishLaunching() {
    engine::Director& director = engine::Director::instance();
    engine::GLView* view = director.openGLView();
    if (!view) {
        view = engine::GLView::create("Tovimo");
        director.setOpenGLView(view);
    }
    director.setDisplayStats(false);
    director.setAnimationInterval(1.0 / 60.0);
    if (view) view->setDesignResolutionSize(1024, 768, engine::ResolutionPolicy::ExactFit);

    engine::AudioEngine& audio = engine::AudioEngine::instance();
    audio.playBackgroundMusic("Baby_care.mp3", true);
    audio.setBackgroundMusicVolume(0.5f);
    audio.setEffectsVolume(1.0f);

    // Mark the first run; later runs find "temp" = 1 and write nothing.
    chack_lock = engine::SettingsStore::instance();
    if (chack_lock->getIntegerForKey(kKeyFirstRun) != 1) {
        temp = chack_lock;
        temp->setIntegerForKey(kKeyFirstRun, 1);
        temp->flush();
    }

    director.runWithScene(Loading_Screen::createScene());
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    engine::Director::instance().pause();
    engine::AudioEngine::instance().pauseBackgroundMusic();
    engine::AudioEngine::instance().pauseAllEffects();
}

void AppDelegate::applicationWillEnterForeground() {
    engine::Director::instance().resume();
    engine::AudioEngine::instance().resumeBackgroundMusic();
    engine::AudioEngine::instance().resumeAllEffects();
}

namespace {

// The static native method the host activity may call; it does nothing.
void callCppMethod(JNIEnv* /*env*/, jclass /*hostClass*/) {}

// Registers callCppMethod on the host activity class. A host without the
// class or without a matching native declaration gets one log line (the
// cleared Java exception) and nothing else.
void registerHostNatives(JNIEnv* env) {
    jclass hostClass = env->FindClass(AppActivityClassName);
    if (!hostClass) {
        engine::JniHelper::checkAndClearException(env, "callCppMethod registration");
        return;
    }
    static const JNINativeMethod methods[] = {
        {const_cast<char*>("callCppMethod"), const_cast<char*>("()V"),
         reinterpret_cast<void*>(&callCppMethod)},
    };
    if (env->RegisterNatives(hostClass, methods, 1) != JNI_OK) {
        engine::JniHelper::checkAndClearException(env, "callCppMethod registration");
    }
    env->DeleteLocalRef(hostClass);
}

}  // namespace

extern "C" void tovimo_android_app_init(JNIEnv* env) {
    __android_log_print(ANDROID_LOG_DEBUG, "main", "tovimo_android_app_init");
    if (env) registerHostNatives(env);
    // The application object lives until the process ends.
    if (!engine::Application::instance()) new AppDelegate();
}
