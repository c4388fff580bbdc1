// Creating the in-process JVM and loading the host activity class.
#include "host/shell/jvm.h"

#include <dlfcn.h>
#include <limits.h>
#include <link.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <sstream>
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

// What the VM prints while it starts is kept here (one line of it ends up in
// the shell's error); once it runs, its messages go to standard error.
std::mutex gVmOutputLock;
std::string gVmOutput;
std::atomic<bool> gVmStarting{false};

// The VM's own messages, one text at a time.
jint JNICALL vmPrint(FILE*, const char* format, va_list args) {
    char buf[1024];
    const int n = std::vsnprintf(buf, sizeof buf, format, args);
    if (n <= 0) return 0;
    if (!gVmStarting) return static_cast<jint>(std::fputs(buf, stderr) < 0 ? 0 : n);
    const std::lock_guard<std::mutex> lock(gVmOutputLock);
    gVmOutput += buf;
    return n;
}

// The VM's messages on one line: "Error occurred ...: Could not ...".
std::string vmOutputLine() {
    const std::lock_guard<std::mutex> lock(gVmOutputLock);
    std::istringstream in(gVmOutput);
    std::string line, out;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line.empty()) continue;
        if (!out.empty()) out += ": ";
        out += line;
    }
    return out;
}

// Some of the VM's reports (a bad option, a fatal error while it starts)
// bypass the print hook and go straight to file descriptors 1 and 2, and 1 is
// the headless trace. While the VM starts, both are temporary files instead;
// what lands there is read back afterwards. Headless, nothing else of the
// shell runs meanwhile; in a window (the trace goes to a file then) a line
// the shell writes to standard error meanwhile is written out afterwards.
struct Capture {
    int fd;
    int saved = -1;
    std::FILE* file = nullptr;
};
Capture gCaptures[] = {{1}, {2}};

void captureOutput() {
    std::fflush(stdout);
    std::fflush(stderr);
    for (Capture& c : gCaptures) {
        c.file = std::tmpfile();
        c.saved = c.file ? dup(c.fd) : -1;
        if (c.saved < 0 || dup2(fileno(c.file), c.fd) < 0) {
            if (c.saved >= 0) close(c.saved);
            if (c.file) std::fclose(c.file);
            c.file = nullptr;
            c.saved = -1;
        }
    }
}

// Puts the descriptors back; what the VM wrote to them, and whether it
// says why it failed ("#" lines of a fatal error report are kept too).
std::string releaseOutput() {
    std::fflush(stdout);
    std::fflush(stderr);
    std::string text;
    for (Capture& c : gCaptures) {
        if (!c.file) continue;
        dup2(c.saved, c.fd);
        close(c.saved);
        c.saved = -1;
        std::rewind(c.file);
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, c.file)) > 0;) text.append(buf, n);
        std::fclose(c.file);
        c.file = nullptr;
    }
    return text;
}

// The first few lines of a text that say something (fatal error reports
// frame theirs with "#").
std::string meaningfulLines(const std::string& text) {
    std::istringstream in(text);
    std::string kept;
    int lines = 0;
    for (std::string line; std::getline(in, line) && lines < 3;) {
        const auto start = line.find_first_not_of("# ");
        if (start == std::string::npos) continue;
        kept += line.substr(start) + "\n";
        ++lines;
    }
    return kept;
}

void keepVmOutput(const std::string& text) {
    const std::lock_guard<std::mutex> lock(gVmOutputLock);
    gVmOutput += meaningfulLines(text);
}

// The VM leaves the process when its start fails past a certain point: the
// shell's one line first.
void reportVmExit() {
    static std::atomic<bool> reported{false};
    if (!gVmStarting || reported.exchange(true)) return;
    keepVmOutput(releaseOutput());
    const std::string why = vmOutputLine();
    std::fprintf(stderr, "tovimo: cannot start the Java VM: %s\n",
                 why.empty() ? "it left during its start" : why.c_str());
    std::fflush(stderr);
}
void JNICALL vmExit(jint) {
    reportVmExit();
}
void JNICALL vmAbort() {
    reportVmExit();
}

// TOVIMO_JVM_OPTIONS, split at spaces.
std::vector<std::string> extraOptions() {
    std::vector<std::string> out;
    const char* env = std::getenv("TOVIMO_JVM_OPTIONS");
    std::istringstream in(env ? env : "");
    for (std::string word; in >> word;) out.push_back(word);
    return out;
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

std::string hostArchivePath(const std::string& variant) {
    const std::filesystem::path dir = std::filesystem::path(executableFolder()) / ".." / "java";
    std::error_code ec;
    auto archive = std::filesystem::weakly_canonical(dir / (variant + ".jsa"), ec);
    return !ec && std::filesystem::is_regular_file(archive, ec) ? archive.string() : std::string();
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
        // G1 keeps the JDK's archived heap objects and module graph (the
        // serial collector turns them off on JDK 17); one thread of each
        // kind and a small heap are plenty for a handful of host calls.
        "-XX:+UseG1GC",
        "-XX:ParallelGCThreads=1",
        "-XX:ConcGCThreads=1",
        "-Xms8m",
        "-Xmx64m",
        "-XX:CompressedClassSpaceSize=64m",
        "-XX:ReservedCodeCacheSize=32m",
        "-XX:CICompilerCount=1",
        "-XX:TieredStopAtLevel=1",
        "-XX:-UsePerfData",  // no shared statistics file to create at start
        // Nothing of the VM's own goes to standard output, the trace.
        "-XX:+DisplayVMOutputToStderr",
        "-Xlog:disable",
        "-Xlog:all=warning:stderr",
        // A crash report belongs in the temporary folder, not wherever the
        // shell happened to be started.
        "-XX:ErrorFile=" +
            (std::filesystem::temp_directory_path() / "tovimo_hs_err_%p.log").string(),
    };
    if (!settings.archive.empty()) texts.push_back("-XX:SharedArchiveFile=" + settings.archive);
    for (std::string& extra : extraOptions()) texts.push_back(std::move(extra));
    std::vector<JavaVMOption> options(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        options[i].optionString = texts[i].data();
        options[i].extraInfo = nullptr;
    }
    // The VM's hooks: its messages, and its leaving during the start.
    std::string vfprintfName = "vfprintf", exitName = "exit", abortName = "abort";
    options.push_back({vfprintfName.data(), reinterpret_cast<void*>(&vmPrint)});
    options.push_back({exitName.data(), reinterpret_cast<void*>(&vmExit)});
    options.push_back({abortName.data(), reinterpret_cast<void*>(&vmAbort)});
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = static_cast<jint>(options.size());
    args.options = options.data();
    args.ignoreUnrecognized = JNI_FALSE;
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    {
        const std::lock_guard<std::mutex> lock(gVmOutputLock);
        gVmOutput.clear();
    }
    gVmStarting = true;
    captureOutput();
    const jint rc = createJavaVm(&vm, reinterpret_cast<void**>(&env), &args);
    const std::string written = releaseOutput();
    if (rc != JNI_OK) keepVmOutput(written);
    const std::string said = vmOutputLine();
    gVmStarting = false;
    if (rc == JNI_OK && !written.empty()) std::fputs(written.c_str(), stderr);
    if (rc != JNI_OK) {
        error = said.empty() ? "JNI_CreateJavaVM failed (" + std::to_string(rc) + ")" : said;
        return nullptr;
    }
    // Whatever it said while starting (a warning) is the user's to see.
    if (!said.empty()) std::fprintf(stderr, "tovimo: the Java VM says: %s\n", said.c_str());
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
