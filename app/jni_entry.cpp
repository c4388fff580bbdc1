// app/jni_entry.cpp - the game's side of the Java host activity: its host
// and the natives it may call. Built only where a Java VM loads the game
// (the phone's library, the desktop shell with its Java test hosts).
#include <jni.h>

#include "app/globals.h"
#include "engine/jni/jni_helper.h"
#include "engine/jni/jni_host.h"
#include "engine/jni/load_hooks.h"

namespace {

// The static native method the host activity may call; it does nothing.
void callCppMethod(JNIEnv* /*env*/, jclass /*hostClass*/) {}

// After the start-up hook: the host activity becomes the host the game
// talks to while no other is installed, and callCppMethod is registered on
// it (a host that does not declare it is skipped silently).
void onLibraryLoaded(JNIEnv* env) {
    static engine::JniHost activity(AppActivityClassName);
    engine::setFallbackHost(&activity);
    static const JNINativeMethod methods[] = {
        {const_cast<char*>("callCppMethod"), const_cast<char*>("()V"),
         reinterpret_cast<void*>(&callCppMethod)},
    };
    engine::JniHelper::registerStaticNatives(env, AppActivityClassName, methods, 1);
}

const bool kLoadHookRegistered = engine::registerJniLoadHook(&onLibraryLoaded);

}  // namespace
