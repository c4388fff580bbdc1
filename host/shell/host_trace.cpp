// HostTrace.emit: a host method of the test hosts ran.
#include "host/shell/host_trace.h"

#include <string>

#include "engine/jni/jni_helper.h"
#include "engine/trace/trace.h"

namespace tovimo::shell {

namespace {

// Java string -> UTF-8 (empty for null, or when the VM is out of memory).
std::string utf8(JNIEnv* env, jstring s) {
    if (!s) return {};
    std::string out;
    if (const char* chars = env->GetStringUTFChars(s, nullptr)) {
        out = chars;
        env->ReleaseStringUTFChars(s, chars);
    } else {
        env->ExceptionClear();
    }
    return out;
}

void hostTraceEmit(JNIEnv* env, jclass, jstring method, jstring sig) {
    engine::trace::emit("host", {{"method", engine::trace::str(utf8(env, method))},
                                 {"sig", engine::trace::str(utf8(env, sig))}});
}

}  // namespace

bool registerHostTrace(JNIEnv* env) {
    static const JNINativeMethod methods[] = {
        {const_cast<char*>("emit"), const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;)V"),
         reinterpret_cast<void*>(&hostTraceEmit)},
    };
    return engine::JniHelper::registerStaticNatives(env, "org/tovimo/host/HostTrace", methods, 1) ==
           1;
}

}  // namespace tovimo::shell
