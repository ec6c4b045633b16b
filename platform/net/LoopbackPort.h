// A TCP port on 127.0.0.1 that nothing listens on at the moment of asking, for a service this
// program starts and names the address of before the service is up.
#pragma once

namespace plat {

// 0 when the system gives none.
int FreeLoopbackPort();

} // namespace plat
