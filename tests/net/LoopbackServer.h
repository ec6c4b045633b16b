// A cpp-httplib server on 127.0.0.1 at a free port, serving from its own thread while the
// test lives.
#pragma once

#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

class LoopbackServer {
public:
    httplib::Server server;

    // Call after the routes are set.
    void Start() {
        // One request per connection: a kept-alive client connection would hold stop() for
        // the keep-alive time.
        server.set_keep_alive_max_count(1);
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackServer() {
        server.stop();
        if (thread.joinable())
            thread.join();
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }
    int port = 0;

private:
    std::thread thread;
};
