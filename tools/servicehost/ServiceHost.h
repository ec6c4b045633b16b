// What ghostline-places and ghostline-vision share: serving an httplib server on one address
// until SIGTERM or SIGINT, and telling whoever started them where they listen.
#pragma once

#include <string>
#include <vector>

namespace httplib {
class Server;
}

namespace ghostline::servicehost {

// The first line a service prints on standard output once it accepts connections; the game
// reads the address from it. Nothing else goes to standard output.
constexpr const char* ListeningPrefix = "listening on ";

struct HostOptions {
    std::string host = "127.0.0.1";
    int port = 0; // 0: a free port
};

// Reads "--host H" and "--port N" from args at i; true when args[i] was one of them (i then
// points at its value). `error` is set for a bad value.
bool ParseHostOption(const std::vector<std::string>& args, size_t& i, HostOptions& options,
                     std::string& error);

// Binds, prints "listening on http://HOST:PORT", serves until a stop signal. The exit status.
int ServeUntilStopped(httplib::Server& server, const HostOptions& options, const char* name);

} // namespace ghostline::servicehost
