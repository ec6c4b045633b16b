// Whether the device has a network at all: some interface other than loopback is up and has
// an address. A setting can force the answer (tests use it for both cases).
#pragma once

#include <optional>

namespace plat {

class NetworkReachability {
public:
    // The override when one is set, otherwise what the operating system reports.
    static bool IsReachable();
    // An interface other than loopback is up, running and has an IPv4 or IPv6 address.
    static bool OperatingSystemReportsNetwork();
    // true/false forces the answer; empty asks the operating system again.
    static void SetOverride(std::optional<bool> reachable);
    static std::optional<bool> Override();
};

} // namespace plat
