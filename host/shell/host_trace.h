// host/shell/host_trace.h - the test hosts' window into the trace.
//
// The scripted, throwing and desktop host classes report each host method
// they run through org.tovimo.host.HostTrace.emit, a native method that
// writes a "host" trace event. The shell registers it once the host class has
// loaded the library; the phone has no such class.
#pragma once

#include <jni.h>

namespace tovimo::shell {

// Registers HostTrace.emit when the class is on the class path; silent
// otherwise. True when it was registered.
bool registerHostTrace(JNIEnv* env);

}  // namespace tovimo::shell
