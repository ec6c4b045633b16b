#include "tools/servicehost/ServiceHost.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <thread>

namespace ghostline::servicehost {

bool ParseHostOption(const std::vector<std::string>& args, size_t& i, HostOptions& options,
                     std::string& error) {
    if (args[i] != "--host" && args[i] != "--port")
        return false;
    if (i + 1 >= args.size()) {
        error = args[i] + " needs a value";
        return true;
    }
    const std::string& value = args[++i];
    if (args[i - 1] == "--host") {
        options.host = value;
        return true;
    }
    char* end = nullptr;
    long port = std::strtol(value.c_str(), &end, 10);
    if (value.empty() || *end || port < 0 || port > 65535)
        error = "--port needs a port number, not \"" + value + "\"";
    else
        options.port = int(port);
    return true;
}

int ServeUntilStopped(httplib::Server& server, const HostOptions& options, const char* name) {
    // The stop signals are taken by one thread that stops the server: a handler may not.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    // Kept-alive connections hold a stopping server until they time out: keep them short.
    server.set_keep_alive_timeout(1);
    int port = options.port;
    if (port == 0)
        port = server.bind_to_any_port(options.host.c_str());
    else if (!server.bind_to_port(options.host.c_str(), port))
        port = -1;
    if (port <= 0) {
        std::fprintf(stderr, "%s: cannot listen on %s:%d\n", name, options.host.c_str(),
                     options.port);
        return 1;
    }
    // A stop only ends a server that runs: one asked for between the line below and the
    // server's start would be lost, and the service would serve on. It waits for the start.
    std::atomic<bool> served{false};
    std::thread stopper([&server, &served, stops] {
        int signal = 0;
        sigwait(&stops, &signal);
        while (!served && !server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        server.stop();
    });
    std::printf("%shttp://%s:%d\n", ListeningPrefix, options.host.c_str(), port);
    std::fflush(stdout);
    bool ok = server.listen_after_bind();
    served = true;
    if (stopper.joinable()) {
        // Stopped for another reason: wake the stopper so that it ends.
        pthread_kill(stopper.native_handle(), SIGTERM);
        stopper.join();
    }
    return ok ? 0 : 1;
}

} // namespace ghostline::servicehost
