// Creating the in-process JVM and loading the host activity class.
#include "host/shell/jvm.h"

#include <dlfcn.h>
#include <limits.h>
#include <link.h>
#include <stdlib.h>
#include <unistd.h>

#include <charconv>
#include <filesystem>
#include <vector>

#include "engine/jni/jni_helper.h"
#include "host/shell/host_trace.h"

namespace tovimo::shell {

namespace {

std::string shortest(double v) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

// The pending exception's text, cleared.
std::string takeException(JNIEnv* env) {
    if (!env->ExceptionCheck()) return "no exception";
    jthrowable ex = env->ExceptionOccurred();
    env->ExceptionClear();
    std::string text = "exception";
    jclass throwable = env->FindClass("java/lang/Throwable");
    jmethodID toString =
        throwable ? env->GetMethodID(throwable, "toString", "()Ljava/lang/String;") : nullptr;
    auto s = toString ? static_cast<jstring>(env->CallObjectMethod(ex, toString)) : nullptr;
    if (env->ExceptionCheck()) env->ExceptionClear();
    if (s) {
        if (const char* c = env->GetStringUTFChars(s, nullptr)) {
            text = c;
            env->ReleaseStringUTFChars(s, c);
        }
        env->DeleteLocalRef(s);
    }
    if (throwable) env->DeleteLocalRef(throwable);
    env->DeleteLocalRef(ex);
    return text;
}

using CreateJavaVmFunction = jint (*)(JavaVM**, void**, void*);

// The VM's library is opened when a host is wanted instead of being linked:
// the dynamic linker then maps and relocates it on the thread that creates
// the VM, not before main, and a run without a host never maps it. The name
// is looked up as a linked library's would be (the shell's run path,
// LD_LIBRARY_PATH, the system's list), then at the JDK the shell was built
// with.
CreateJavaVmFunction openJvmLibrary(std::string& error) {
    void* lib = dlopen("libjvm.so", RTLD_NOW | RTLD_GLOBAL);
#ifdef TOVIMO_JVM_LIBRARY
    if (!lib) lib = dlopen(TOVIMO_JVM_LIBRARY, RTLD_NOW | RTLD_GLOBAL);
#endif
    if (!lib) {
        const char* why = dlerror();
        error = std::string("cannot load libjvm.so: ") + (why ? why : "not found");
        return nullptr;
    }
    void* entry = dlsym(lib, "JNI_CreateJavaVM");
    if (!entry) {
        error = "libjvm.so has no JNI_CreateJavaVM";
        return nullptr;
    }
    return reinterpret_cast<CreateJavaVmFunction>(entry);
}

}  // namespace

std::string executableFolder() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

// The loaded object whose file name is libtovimo.so (the dynamic linker's
// list of loaded objects is the one place that knows its real path).
std::string nativeLibraryPath() {
    std::string found;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            const std::filesystem::path name = info->dlpi_name ? info->dlpi_name : "";
            if (name.filename() != "libtovimo.so") return 0;
            *static_cast<std::string*>(data) = name.string();
            return 1;
        },
        &found);
    if (found.empty()) return {};
    char resolved[PATH_MAX];
    return realpath(found.c_str(), resolved) ? std::string(resolved) : found;
}

std::string hostClassPath(const std::string& variant, std::string& error) {
    const std::filesystem::path dir = std::filesystem::path(executableFolder()) / ".." / "java";
    std::string path;
    for (const std::string& name : {std::string("common"), variant}) {
        std::error_code ec;
        auto jar = std::filesystem::weakly_canonical(dir / (name + ".jar"), ec);
        if (ec || !std::filesystem::exists(jar)) {
            error = "host jar " + (dir / (name + ".jar")).string() +
                    " not found (build tovimo_host_jars)";
            return {};
        }
        if (!path.empty()) path += ':';
        path += jar.string();
    }
    return path;
}

JavaVM* startJvm(const JvmSettings& settings, std::string& error) {
    const CreateJavaVmFunction createJavaVm = openJvmLibrary(error);
    if (!createJavaVm) return nullptr;
    std::vector<std::string> texts = {
        "-Djava.class.path=" + settings.classPath,
        "-Dtovimo.library=" + settings.library,
        "-Dtovimo.hostScale=" + shortest(settings.hostScale),
        "-Dtovimo.hostScaleAfter=" + std::to_string(settings.hostScaleAfter),
        "-Xrs",  // leave SIGINT and SIGTERM to the shell
        "-Xss2m",
        "-XX:+UseSerialGC",  // one GC thread is plenty for a handful of host calls
        "-XX:TieredStopAtLevel=1",
        "-XX:-UsePerfData",  // no shared statistics file to create at start
        // A crash report belongs in the temporary folder, not wherever the
        // shell happened to be started.
        "-XX:ErrorFile=" +
            (std::filesystem::temp_directory_path() / "tovimo_hs_err_%p.log").string(),
    };
    std::vector<JavaVMOption> options(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        options[i].optionString = texts[i].data();
        options[i].extraInfo = nullptr;
    }
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = static_cast<jint>(options.size());
    args.options = options.data();
    args.ignoreUnrecognized = JNI_FALSE;
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    const jint rc = createJavaVm(&vm, reinterpret_cast<void**>(&env), &args);
    if (rc != JNI_OK) {
        error = "JNI_CreateJavaVM failed (" + std::to_string(rc) + ")";
        return nullptr;
    }
    return vm;
}

// Class.forName(name, true, system loader): runs the static initializer.
bool loadHostClass(JavaVM* vm, const char* className, std::string& error) {
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) != JNI_OK) {
        error = "no JNI environment on the main thread";
        return false;
    }
    std::string dotted = className;
    for (char& c : dotted)
        if (c == '/') c = '.';
    // Each step runs only when the one before raised nothing.
    const auto clean = [env] { return !env->ExceptionCheck(); };
    jclass classClass = env->FindClass("java/lang/Class");
    jclass loaderClass = clean() ? env->FindClass("java/lang/ClassLoader") : nullptr;
    jmethodID forName = loaderClass && clean()
                            ? env->GetStaticMethodID(
                                  classClass, "forName",
                                  "(Ljava/lang/String;ZLjava/lang/ClassLoader;)Ljava/lang/Class;")
                            : nullptr;
    jmethodID systemLoader = forName && clean()
                                 ? env->GetStaticMethodID(loaderClass, "getSystemClassLoader",
                                                          "()Ljava/lang/ClassLoader;")
                                 : nullptr;
    jobject loader =
        systemLoader && clean() ? env->CallStaticObjectMethod(loaderClass, systemLoader) : nullptr;
    jstring name = loader && clean() ? env->NewStringUTF(dotted.c_str()) : nullptr;
    jobject cls = name && clean()
                      ? env->CallStaticObjectMethod(classClass, forName, name, JNI_TRUE, loader)
                      : nullptr;
    const bool ok = clean() && cls;
    if (!ok) error = "cannot load host class " + dotted + ": " + takeException(env);
    for (jobject ref : {cls, static_cast<jobject>(name), loader, static_cast<jobject>(loaderClass),
                        static_cast<jobject>(classClass)})
        if (ref) env->DeleteLocalRef(ref);
    if (!ok) return false;
    if (!engine::JniHelper::javaVM()) {
        // The class did not load the library itself; start up as its load would.
        JNI_OnLoad(vm, nullptr);
    }
    registerHostTrace(env);
    return true;
}

}  // namespace tovimo::shell
