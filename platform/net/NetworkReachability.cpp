/*
 * Answers whether there is a network by walking the interface list of getifaddrs, unless an
 * override is set. The override is one process-wide optional, written by SetOverride and consulted
 * first by IsReachable.
 */
#include "platform/net/NetworkReachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

namespace plat {

namespace {
std::optional<bool>& Forced() {
    static std::optional<bool> forced;
    return forced;
}
} // namespace

bool NetworkReachability::IsReachable() {
    if (Forced())
        return *Forced();
    return OperatingSystemReportsNetwork();
}

bool NetworkReachability::OperatingSystemReportsNetwork() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    bool found = false;
    for (ifaddrs* a = list; a && !found; a = a->ifa_next) {
        // getifaddrs lists an interface without an address with a null pointer here.
        if (!a->ifa_addr)
            continue;
        int family = a->ifa_addr->sa_family;
        unsigned flags = a->ifa_flags;
        found = (family == AF_INET || family == AF_INET6) && (flags & IFF_UP) &&
                (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
    }
    // A match ends the loop instead of returning, so the list is freed on that path too.
    freeifaddrs(list);
    return found;
}

void NetworkReachability::SetOverride(std::optional<bool> reachable) {
    Forced() = reachable;
}

std::optional<bool> NetworkReachability::Override() {
    return Forced();
}

} // namespace plat
