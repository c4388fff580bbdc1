// Static-method lookup on the host's Java classes through a captured class
// loader, with every failure cleared and reported as false.
#include "engine/jni/jni_helper.h"

#include <string>

#include "engine/system/log.h"

namespace engine {

namespace {

// Finds static methods on Java classes by name, from whatever thread asks. The load hook stores
// the VM and captures a class loader; a later lookup gets the calling thread's JNIEnv, loads the
// class through that loader, or through FindClass when none was captured, and hands back class and
// method ID. The VM, the loader and its loadClass ID are shared globals without a lock, so the
// capture has to come before other threads start looking things up. Lookups clear the Java
// exceptions they cause, because most JNI calls are undefined while one is pending.
JavaVM* g_vm = nullptr;
// A local reference would end with the load hook and belong to one thread; a global one serves
// every thread until it is deleted.
jobject g_loader = nullptr;       // global reference
jmethodID g_loadClass = nullptr;  // ClassLoader.loadClass(String)

// "org/tovimo/kids/AppActivity" -> "org.tovimo.kids.AppActivity".
std::string dotted(const char* className) {
    // ClassLoader.loadClass wants the dotted name, while FindClass wants the one with slashes.
    std::string s = className;
    for (char& c : s)
        if (c == '/') c = '.';
    return s;
}

// Clears a pending exception without logging; true if there was one.
bool clearQuietly(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

// Thread.currentThread().getContextClassLoader(), or null (cleared).
jobject contextClassLoader(JNIEnv* env) {
    jclass thread = env->FindClass("java/lang/Thread");
    if (!thread) return clearQuietly(env), nullptr;
    jobject loader = nullptr;
    jmethodID current = env->GetStaticMethodID(thread, "currentThread", "()Ljava/lang/Thread;");
    // Looked up only when the first lookup succeeded, since GetMethodID must not run with a
    // NoSuchMethodError pending.
    jmethodID getLoader =
        current ? env->GetMethodID(thread, "getContextClassLoader", "()Ljava/lang/ClassLoader;")
                : nullptr;
    if (getLoader) {
        jobject t = env->CallStaticObjectMethod(thread, current);
        if (t && !clearQuietly(env)) loader = env->CallObjectMethod(t, getLoader);
        if (t) env->DeleteLocalRef(t);
    }
    // Catches what is still pending here: a failed method lookup or an exception from either call.
    // The loader is then dropped, so the caller can try its next source.
    if (clearQuietly(env)) loader = nullptr;
    env->DeleteLocalRef(thread);
    return loader;
}

// ClassLoader.getSystemClassLoader(), or null (cleared).
jobject systemClassLoader(JNIEnv* env) {
    jclass cls = env->FindClass("java/lang/ClassLoader");
    if (!cls) return clearQuietly(env), nullptr;
    jobject loader = nullptr;
    jmethodID get =
        env->GetStaticMethodID(cls, "getSystemClassLoader", "()Ljava/lang/ClassLoader;");
    if (get) loader = env->CallStaticObjectMethod(cls, get);
    if (clearQuietly(env)) loader = nullptr;
    env->DeleteLocalRef(cls);
    return loader;
}

// The loader of `className` found with FindClass (which, inside the library-
// load hook, searches the loader that loaded the library), or null.
jobject loaderOfClass(JNIEnv* env, const char* className) {
    jclass cls = env->FindClass(className);
    if (!cls) return clearQuietly(env), nullptr;
    jobject loader = nullptr;
    // A jclass is itself an object of java.lang.Class, which is where getClassLoader is declared.
    jclass classClass = env->GetObjectClass(cls);
    jmethodID get = env->GetMethodID(classClass, "getClassLoader", "()Ljava/lang/ClassLoader;");
    if (get) loader = env->CallObjectMethod(cls, get);
    if (clearQuietly(env)) loader = nullptr;
    env->DeleteLocalRef(classClass);
    env->DeleteLocalRef(cls);
    return loader;
}

// The host class through the captured loader, else plain FindClass; null
// with the exception cleared when it does not exist.
jclass findHostClass(JNIEnv* env, const char* className) {
    // Both are needed: after a failed capture or a reset the lookup takes the FindClass path
    // below.
    if (g_loader && g_loadClass) {
        jstring name = env->NewStringUTF(dotted(className).c_str());
        if (!name) return clearQuietly(env), nullptr;
        auto cls = static_cast<jclass>(env->CallObjectMethod(g_loader, g_loadClass, name));
        // DeleteLocalRef is one of the few JNI calls allowed while an exception is pending, so it
        // may come before the check.
        env->DeleteLocalRef(name);
        if (clearQuietly(env)) {
            if (cls) env->DeleteLocalRef(cls);
            return nullptr;
        }
        return cls;
    }
    jclass cls = env->FindClass(className);
    if (clearQuietly(env)) {
        if (cls) env->DeleteLocalRef(cls);
        return nullptr;
    }
    return cls;
}

}  // namespace

void JniHelper::setJavaVM(JavaVM* vm) {
    g_vm = vm;
}
JavaVM* JniHelper::javaVM() {
    return g_vm;
}

JNIEnv* JniHelper::env() {
    if (!g_vm) return nullptr;
    JNIEnv* env = nullptr;
    // GetEnv never attaches a thread; it only reports JNI_EDETACHED for one the VM does not know
    // yet.
    jint rc = g_vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (rc == JNI_EDETACHED) {
        // On a thread attached from native code no Java frame returns to release local references,
        // which is why the functions here delete theirs by hand.
        if (g_vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) {
            log("JNI: cannot attach this thread to the Java VM");
            return nullptr;
        }
    } else if (rc != JNI_OK) {
        log("JNI: GetEnv failed (%d)", static_cast<int>(rc));
        return nullptr;
    }
    return env;
}

// Prefers the loader of `className` (may be null), then the thread's context
// loader, then the system loader.
bool JniHelper::captureClassLoader(JNIEnv* env, const char* className) {
    if (!env) return false;
    jobject loader = className ? loaderOfClass(env, className) : nullptr;
    if (!loader) loader = contextClassLoader(env);
    if (!loader) loader = systemClassLoader(env);
    if (!loader) {
        log("JNI: no class loader found; host lookups use FindClass");
        return false;
    }
    jclass loaderClass = env->FindClass("java/lang/ClassLoader");
    jmethodID loadClass = loaderClass ? env->GetMethodID(loaderClass, "loadClass",
                                                         "(Ljava/lang/String;)Ljava/lang/Class;")
                                      : nullptr;
    // clearQuietly stands first so that it runs even when loadClass is null; otherwise the
    // exception would stay pending.
    if (clearQuietly(env) || !loadClass) {
        if (loaderClass) env->DeleteLocalRef(loaderClass);
        env->DeleteLocalRef(loader);
        log("JNI: ClassLoader.loadClass not found; host lookups use FindClass");
        return false;
    }
    // A second capture replaces the first; without this delete the old loader would stay
    // referenced for good.
    if (g_loader) env->DeleteGlobalRef(g_loader);
    g_loader = env->NewGlobalRef(loader);
    // The ID comes from the base class java/lang/ClassLoader, so it works for a loader of any
    // subclass, and the call still reaches the subclass's override.
    g_loadClass = loadClass;
    env->DeleteLocalRef(loaderClass);
    env->DeleteLocalRef(loader);
    return g_loader != nullptr;
}

bool JniHelper::getStaticMethodInfo(JniMethodInfo& info, const char* className, const char* method,
                                    const char* sig) {
    if (!className || !method || !sig) return false;
    JNIEnv* env = JniHelper::env();
    if (!env) return false;
    // A pending exception left by earlier code would make every call below
    // undefined; report it before looking anything up.
    checkAndClearException(env, "before a host method lookup");
    jclass cls = findHostClass(env, className);
    if (!cls) return false;
    jmethodID id = env->GetStaticMethodID(cls, method, sig);
    if (clearQuietly(env) || !id) {
        // On failure the class reference is released here and `info` stays as it was; on success
        // the reference passes to the caller through `info`.
        env->DeleteLocalRef(cls);
        return false;
    }
    info.env = env;
    info.classID = cls;
    info.methodID = id;
    return true;
}

int JniHelper::registerStaticNatives(JNIEnv* env, const char* className,
                                     const JNINativeMethod* methods, int count) {
    if (!env || !className || !methods) return 0;
    jclass cls = env->FindClass(className);
    if (clearQuietly(env) || !cls) {
        if (cls) env->DeleteLocalRef(cls);
        return 0;
    }
    int registered = 0;
    for (int i = 0; i < count; ++i) {
        const JNINativeMethod& m = methods[i];
        // A class without the declaration answers NoSuchMethodError here.
        jmethodID declared = env->GetStaticMethodID(cls, m.name, m.signature);
        if (clearQuietly(env) || !declared) continue;
        // Registered one at a time, so that one entry that fails does not take the others with it.
        if (env->RegisterNatives(cls, &m, 1) == JNI_OK) {
            ++registered;
        } else if (!checkAndClearException(env, m.name)) {
            log("JNI: registering the native %s failed", m.name);
        }
    }
    env->DeleteLocalRef(cls);
    return registered;
}

// Logs "<context>: <Throwable.toString()>" and clears the exception.
bool JniHelper::checkAndClearException(JNIEnv* env, const char* context) {
    if (!env || !env->ExceptionCheck()) return false;
    jthrowable ex = env->ExceptionOccurred();
    // The throwable is fetched before this clear, which would lose it, and toString() is called
    // after it, since no Java method may be called with an exception pending.
    env->ExceptionClear();
    std::string text = "unknown exception";
    if (ex) {
        jclass throwable = env->FindClass("java/lang/Throwable");
        jmethodID toString =
            throwable ? env->GetMethodID(throwable, "toString", "()Ljava/lang/String;") : nullptr;
        auto s = toString ? static_cast<jstring>(env->CallObjectMethod(ex, toString)) : nullptr;
        // toString() can throw as well; that second exception is dropped and the text stays
        // "unknown exception".
        if (env->ExceptionCheck()) {
            env->ExceptionClear();
        } else if (s) {
            if (const char* chars = env->GetStringUTFChars(s, nullptr)) {
                text = chars;
                env->ReleaseStringUTFChars(s, chars);
            }
        }
        if (s) env->DeleteLocalRef(s);
        if (throwable) env->DeleteLocalRef(throwable);
        env->DeleteLocalRef(ex);
    }
    log("JNI exception in %s: %s", context ? context : "host call", text.c_str());
    return true;
}

void JniHelper::reset() {
    // The loader goes first, while g_vm is still set: env() returns null without a VM, and the
    // global reference could then not be deleted.
    if (g_loader && g_vm) {
        if (JNIEnv* env = JniHelper::env()) env->DeleteGlobalRef(g_loader);
    }
    g_loader = nullptr;
    g_loadClass = nullptr;
    g_vm = nullptr;
}

}  // namespace engine
