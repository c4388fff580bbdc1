// The library-load hook: the Java side's System.load() of the library lands
// here, as on the phone.
#include <jni.h>

#include "engine/app/application.h"
#include "engine/jni/jni_helper.h"
#include "engine/system/log.h"

// Stores the VM, captures the class loader and runs the registered start-up
// hook.
extern "C" JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
    engine::JniHelper::setJavaVM(vm);
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK || !env) {
        engine::log("JNI_OnLoad: no JNI environment");
        return JNI_VERSION_1_6;
    }
    engine::JniHelper::captureClassLoader(env, nullptr);
    engine::runStartupHook(env);
    return JNI_VERSION_1_6;
}
