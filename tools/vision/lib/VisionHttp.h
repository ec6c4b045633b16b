// ghostline-vision on HTTP. Bodies over the limit are refused by the server before they are
// read whole, with the same error object the service gives.
#pragma once

#include "tools/vision/lib/VisionService.h"

#include <functional>

namespace httplib {
class Server;
}

namespace ghostline::vision {

void MountVision(httplib::Server& server, VisionService& service);

// The same, for a service still being made (its models take a moment to load): requests wait
// for it, and are refused with a 503 in the API's shape when it could not be made (`service`
// answers nullptr). `options` are the ones the service will have.
void MountVision(httplib::Server& server, std::function<VisionService*()> service,
                 const VisionOptions& options);

} // namespace ghostline::vision
