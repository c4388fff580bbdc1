// The library-load hook: the Java side's System.load() of the library lands
// here, as on the phone.
#include <jni.h>

#include <string>

#include "engine/app/application.h"
#include "engine/jni/jni_helper.h"
#include "engine/system/log.h"
#include "engine/trace/trace.h"

namespace {

// Java string -> UTF-8 (empty for null).
std::string utf8(JNIEnv* env, jstring s) {
    if (!s) return {};
    std::string out;
    if (const char* chars = env->GetStringUTFChars(s, nullptr)) {
        out = chars;
        env->ReleaseStringUTFChars(s, chars);
    }
    return out;
}

// org.tovimo.host.HostTrace.emit: a host method of the test hosts ran.
void hostTraceEmit(JNIEnv* env, jclass, jstring method, jstring sig) {
    engine::trace::emit("host", {{"method", engine::trace::str(utf8(env, method))},
                                 {"sig", engine::trace::str(utf8(env, sig))}});
}

// Registers HostTrace.emit when the class is on the class path; silent
// otherwise (the phone has no such class).
void registerHostTrace(JNIEnv* env) {
    jclass cls = env->FindClass("org/tovimo/host/HostTrace");
    if (!cls) {
        env->ExceptionClear();
        return;
    }
    static const JNINativeMethod methods[] = {
        {const_cast<char*>("emit"), const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;)V"),
         reinterpret_cast<void*>(&hostTraceEmit)},
    };
    if (env->RegisterNatives(cls, methods, 1) != JNI_OK)
        engine::JniHelper::checkAndClearException(env, "HostTrace.emit registration");
    env->DeleteLocalRef(cls);
}

}  // namespace

// Stores the VM, captures the class loader, registers the trace native and
// runs the product's start-up hook.
extern "C" JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
    engine::JniHelper::setJavaVM(vm);
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK || !env) {
        engine::log("JNI_OnLoad: no JNI environment");
        return JNI_VERSION_1_6;
    }
    engine::JniHelper::captureClassLoader(env, nullptr);
    registerHostTrace(env);
    tovimo_android_app_init(env);
    return JNI_VERSION_1_6;
}
