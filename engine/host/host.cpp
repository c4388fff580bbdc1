// The installed host and the fallback.
#include "engine/host/host.h"

namespace engine {

namespace {
Host* gHost = nullptr;
Host* gFallbackHost = nullptr;

// The host of a program with none: no method is there.
class NoHost final : public Host {
public:
    HostAnswer call(const HostRequest&) override { return {}; }
};
}  // namespace

void setHost(Host* host) {
    gHost = host;
}

Host* installedHost() {
    return gHost;
}

void setFallbackHost(Host* host) {
    gFallbackHost = host;
}

Host& currentHost() {
    static NoHost none;
    if (gHost) return *gHost;
    if (gFallbackHost) return *gFallbackHost;
    return none;
}

}  // namespace engine
