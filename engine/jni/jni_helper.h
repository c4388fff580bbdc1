// engine/jni/jni_helper.h - static-method lookup on the host's Java classes.
//
// The library-load hook stores the Java VM and captures the class loader of
// the host activity class. On the phone, FindClass from a natively attached
// thread sees only system classes, so lookups go through that loader.
#pragma once

#include <jni.h>

#include <string>

namespace engine {

struct JniMethodInfo {
    JNIEnv* env = nullptr;
    jclass classID = nullptr;  // local reference; the caller deletes it
    jmethodID methodID = nullptr;
};

class JniHelper {
public:
    static void setJavaVM(JavaVM* vm);
    static JavaVM* javaVM();
    // The calling thread's environment (attaching it if needed); null
    // without a VM.
    static JNIEnv* env();
    // Captures the class loader of `className` (JNI path, slashes) for later
    // lookups. Called from the library-load hook. Returns false on failure.
    static bool captureClassLoader(JNIEnv* env, const char* className);

    // Finds the static method `method` with signature `sig` on `className`.
    // On failure returns false with any pending Java exception cleared.
    static bool getStaticMethodInfo(JniMethodInfo& info, const char* className, const char* method,
                                    const char* sig);
    // Registers the static native methods of `methods` on `className` that the
    // class declares; a missing class or a method the class does not declare
    // is skipped silently, like any missing host method. Only a failed
    // registration is logged. Returns the number registered.
    static int registerStaticNatives(JNIEnv* env, const char* className,
                                     const JNINativeMethod* methods, int count);
    // If a Java exception is pending: logs it (class and message) under
    // `context`, clears it and returns true.
    static bool checkAndClearException(JNIEnv* env, const char* context);

    // Forgets the VM and loader (tests).
    static void reset();
};

}  // namespace engine
