// engine/jni/load_hooks.h - what runs when the Java side loads the library.
//
// The library-load hook (onload.cpp) stores the VM, captures the class
// loader, runs the product's start-up hook (engine/app/application.h) and
// then each hook registered here, in the order registered, with the VM's
// environment: the product's natives and its Java host are set up there.
// Only programs that link the JNI target (the phone's library, the desktop
// shell with its Java test hosts) have any of this.
#pragma once

#include <jni.h>

namespace engine {

using JniLoadHook = void (*)(JNIEnv* env);
// Registers `hook`, from a static initializer (before the library is
// loaded). At most kMaxJniLoadHooks; a further one is logged and dropped.
// Returns true, for use as an initializer.
bool registerJniLoadHook(JniLoadHook hook);
inline constexpr int kMaxJniLoadHooks = 4;

}  // namespace engine
