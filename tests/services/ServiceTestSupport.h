// Shared pieces of the services tests: an engine with isolated folders, frame pumping while
// loopback servers answer, a raw socket peer for broken servers, and a message-window spy.
#pragma once

#include "platform/engine/Engine.h"
#include "platform/fs/Paths.h"
#include "platform/net/NetworkReachability.h"
#include "services/HttpUtility.h"
#include "services/ServiceMessages.h"

#include "tests/net/LoopbackServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ghostline::test {

// One result callback's calls.
struct Outcome {
    int calls = 0;
    std::optional<std::string> error;
    std::optional<std::string> body;

    HttpResultCallback Callback() {
        return [this](const std::optional<std::string>& e, const std::optional<std::string>& b) {
            ++calls;
            error = e;
            body = b;
        };
    }
};

struct Host : plat::Component {};

class ServiceFixture : public ::testing::Test {
protected:
    std::filesystem::path dir;
    plat::Engine engine;
    Host& host = engine.CreateObject("host").AddComponent<Host>();
    std::vector<ServiceErrorKind> shownErrors;
    std::vector<std::string> shownDetails; // with each shown message

    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("ghostline_services_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // Data and config folders of the test's own: no player settings leak in.
        plat::Paths::SetDataDirOverride(dir.string());
        HttpSettings s;
        s.connectTimeoutSeconds = 5;
        s.totalTimeoutSeconds = 10;
        s.networkReachable = true;
        HttpUtility::SetSettings(s);
        ServiceMessages::SetErrorMessageHandler(
            [this](ServiceErrorKind kind, const std::string& detail) {
                shownErrors.push_back(kind);
                shownDetails.push_back(detail);
            });
    }
    void TearDown() override {
        ServiceMessages::SetErrorMessageHandler(nullptr);
        HttpUtility::SetSettings(HttpSettings{});
        plat::NetworkReachability::SetOverride(std::nullopt);
        plat::Paths::SetDataDirOverride("");
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // Steps frames of 1/60 s (letting real time pass for the network) until pred holds. The
    // bound only keeps a broken build from hanging; nothing is measured.
    bool Pump(const std::function<bool()>& pred, int maxFrames = 20000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (pred())
                return true;
            engine.Step(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return pred();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine.Step(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

// A TCP peer on 127.0.0.1 for servers that misbehave below HTTP.
class RawServer {
public:
    enum class Mode {
        NeverAnswer, // accepts nothing: the kernel completes the connection, no reply comes
        Truncated,   // announces a longer body than it sends, then closes
    };

    explicit RawServer(Mode mode) : mode(mode) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd, 8);
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
        if (mode == Mode::Truncated)
            thread = std::thread([this] { Serve(); });
    }
    ~RawServer() {
        stopping = true;
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
        if (thread.joinable())
            thread.join();
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }
    int port = 0;

private:
    void Serve() {
        while (!stopping) {
            int c = ::accept(fd, nullptr, nullptr);
            if (c < 0)
                return;
            char buf[4096];
            ::recv(c, buf, sizeof buf, 0);
            std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n"
                                "Content-Length: 100\r\n\r\nonly part of it";
            ::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
            ::close(c);
        }
    }
    Mode mode;
    int fd = -1;
    std::atomic<bool> stopping{false};
    std::thread thread;
};

// A port on which nothing listens.
inline int ClosedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

} // namespace ghostline::test
