// The installed host.
#include "engine/host/host.h"

namespace engine {

namespace {
Host* gHost = nullptr;
}  // namespace

void setHost(Host* host) {
    gHost = host;
}

Host* installedHost() {
    return gHost;
}

}  // namespace engine
