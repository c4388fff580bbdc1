// The library-load hook: the Java side's System.load() of the library lands
// here, as on the phone.
#include <jni.h>

#include "engine/app/application.h"
#include "engine/jni/jni_helper.h"
#include "engine/jni/load_hooks.h"
#include "engine/system/log.h"

namespace engine {

namespace {
// Constant-initialised, so registering from another file's static
// initializer is safe whatever the order.
JniLoadHook g_loadHooks[kMaxJniLoadHooks] = {};
int g_loadHookCount = 0;
}  // namespace

bool registerJniLoadHook(JniLoadHook hook) {
    if (g_loadHookCount == kMaxJniLoadHooks) {
        log("JNI: more than %d library-load hooks; one is dropped", kMaxJniLoadHooks);
        return true;
    }
    g_loadHooks[g_loadHookCount++] = hook;
    return true;
}

}  // namespace engine

// Stores the VM, captures the class loader, runs the registered start-up
// hook and then the library-load hooks.
extern "C" JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
    engine::JniHelper::setJavaVM(vm);
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK || !env) {
        engine::log("JNI_OnLoad: no JNI environment");
        return JNI_VERSION_1_6;
    }
    engine::JniHelper::captureClassLoader(env, nullptr);
    engine::runStartupHook();
    for (int i = 0; i < engine::g_loadHookCount; ++i) engine::g_loadHooks[i](env);
    return JNI_VERSION_1_6;
}
