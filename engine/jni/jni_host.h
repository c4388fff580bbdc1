// engine/jni/jni_host.h - a host reached through JNI: the phone's Java activity.
//
// Each request calls the public static method of that name and signature on
// the host class, looked up afresh through the captured class loader on every
// call (the class may be replaced while the game runs, and a lookup costs a
// few microseconds against a request a second at most). A missing class or
// method answers {ok = false}; an exception the method throws is logged
// under the method's name, cleared, and answers {ok = false}.
#pragma once

#include "engine/host/host.h"

namespace engine {

class JniHost final : public Host {
public:
    // `className` is the host class's JNI path (slashes); not copied, so it
    // must outlive the host (a string constant does).
    explicit JniHost(const char* className) : className_(className) {}
    HostAnswer call(const HostRequest& request) override;

private:
    const char* className_;
};

}  // namespace engine
