// host/shell/jvm.h - the in-process Java VM that plays the phone's host.
//
// Starts a JVM with the host jars on its class path, then initialises the
// host activity class, whose static initializer System.load()s the library:
// that runs JNI_OnLoad and so the game's start-up hook, exactly as when the
// phone's activity loads the library.
#pragma once

#include <jni.h>

#include <string>

namespace tovimo::shell {

struct JvmSettings {
    std::string classPath;   // jar files joined with ':'
    std::string archive;     // the class-data archive of that class path ("" none)
    std::string library;     // absolute path of the native library
    double hostScale = 1.0;  // what the scripted host's scale method answers
    long hostScaleAfter = 0;
};

// The folder of the running executable ("" if unknown).
std::string executableFolder();
// The absolute path of the loaded libtovimo shared library ("" if unknown).
std::string nativeLibraryPath();
// The class path for a host variant: <exe>/../java/common.jar:<variant>.jar.
// Returns "" with `error` set when a jar is missing.
std::string hostClassPath(const std::string& variant, std::string& error);

// The class-data archive made at build time for a host variant's class path
// (<exe>/../java/<variant>.jsa), or "" when there is none.
std::string hostArchivePath(const std::string& variant);

// Creates the VM: G1 with one GC thread, a small heap and the class-data
// archive, plus the options in TOVIMO_JVM_OPTIONS (separated by spaces).
// What the VM itself prints goes to standard error, never to standard output
// (the headless trace): while it starts, its messages are kept and become
// part of `error`. A VM that gives up and leaves the process during its
// start prints one line, "tovimo: cannot start the Java VM: ...", and exits
// with 1. Null with `error` set on failure.
JavaVM* startJvm(const JvmSettings& settings, std::string& error);
// Initialises the host class `className` (JNI path). If its initializer did
// not load the library (no JNI_OnLoad ran), runs JNI_OnLoad itself so that
// start-up still happens once. Then registers the test hosts' trace native.
// False with `error` set when the class cannot be loaded or its initializer
// throws.
bool loadHostClass(JavaVM* vm, const char* className, std::string& error);

}  // namespace tovimo::shell
