// host/shell/jvm_sanitizer_defaults.h - sanitizer defaults for a program that
// hosts a Java VM.
//
// The JVM handles SIGSEGV itself (null checks, stack banging), so ASan must
// leave that signal alone; native memory the JVM reaches only through its own
// heap is not ours to report (the same list as tests/lsan.supp). libdbus,
// which SDL loads in a window, keeps about 1 KiB of per-process state until
// dbus_shutdown(), which SDL 2.26 never calls (that would close the
// connections of every other user of the library): it is suppressed by
// name, and nothing else of SDL's is. These are
// definitions: include this header in exactly one source file per program
// (the shell, and each test or benchmark program that starts a VM).
#pragma once

// NOLINTBEGIN(misc-definitions-in-headers): included once per program, see above.
extern "C" const char* __asan_default_options() {
    return "handle_segv=0:allow_user_segv_handler=1:detect_leaks=1";
}
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libjvm.so\nleak:libjava.so\nleak:libzip.so\nleak:libz.so.1\nleak:libnio.so\n"
           "leak:libnet.so\nleak:libdbus-1.so.3\n";
}
// NOLINTEND(misc-definitions-in-headers)
