// ghostline-vision on HTTP. Bodies over the limit are refused by the server before they are
// read whole, with the same error object the service gives.
#pragma once

#include "tools/vision/lib/VisionService.h"

namespace httplib {
class Server;
}

namespace ghostline::vision {

void MountVision(httplib::Server& server, VisionService& service);

} // namespace ghostline::vision
