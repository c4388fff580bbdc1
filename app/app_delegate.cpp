// app/app_delegate.cpp - start-up, background and foreground, and the hook
// that creates the application object when the program starts.
#include "app/app_delegate.h"

#include "app/globals.h"
#include "engine/engine.h"
#include "screens/loading_screen.h"

bool AppDelegate::applicationDidFinishLaunching() {
    engine::Director& director = engine::Director::instance();
    director.setAnimationInterval(1.0 / 60.0);
    director.view().setDesignSize({1024, 768});

    engine::AudioEngine& audio = engine::AudioEngine::instance();
    audio.playBackgroundMusic("Baby_care.mp3", true);
    audio.setBackgroundMusicVolume(0.5f);
    audio.setEffectsVolume(1.0f);

    // Mark the first run; later runs find "temp" = 1 and write nothing.
    chack_lock = engine::SettingsStore::instance();
    if (chack_lock->getIntegerForKey(kKeyFirstRun) != 1) {
        temp = chack_lock;
        temp->setIntegerForKey(kKeyFirstRun, 1);
        temp->save();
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

std::string AppDelegate::windowTitle() const {
    return "Tovimo Kids";
}

namespace {

// The start-up hook: creates the application object, which lives until the
// process ends. (On the phone the natives the host activity may call are
// registered next, by app/jni_entry.cpp.)
void tovimo_android_app_init() {
    __android_log_print(ANDROID_LOG_DEBUG, "main", "tovimo_android_app_init");
    if (!engine::Application::instance()) new AppDelegate();
}

// In place before the program's start-up (or the library-load hook) runs.
const bool kStartupHookRegistered = engine::registerStartupHook(&tovimo_android_app_init);

// The game's settings keys, known to the store before it reads the file. The
// level unlock only ever goes from locked to open, so its largest value wins
// over a duplicate entry or another process's older value.
const bool kSettingsKeysRegistered = [] {
    engine::SettingsStore* store = engine::SettingsStore::instance();
    store->registerKey(kKeyFirstRun);
    store->registerKey(kKeyLevelLock, engine::SettingsStore::MergeRule::Largest);
    return true;
}();

}  // namespace
