/*
 * Runs real transfers against a loopback server and checks what the client refuses, follows and
 * forgets. Start gives an id for each transfer; Finish then polls the client until that id is done
 * and takes its result out. Polling has to go on for a running transfer to end, while a request
 * refused at the start is done without it. The last test needs no server: it sets and clears an
 * override of the network state.
 */
#include "platform/net/HttpClient.h"
#include "platform/net/NetworkReachability.h"

#include "LoopbackServer.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

// Polls until the transfer is done; the bound only keeps a broken build from hanging.
std::optional<HttpResult> Finish(HttpClient& client, HttpClient::TransferId id) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!client.IsDone(id) && std::chrono::steady_clock::now() < until) {
        client.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return client.Take(id);
}

struct HttpClientTest : ::testing::Test {
    LoopbackServer server;
    HttpClient client;

    void SetUp() override {
        server.server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(5000, 'x'), "text/plain");
        });
        // Sends 5 times 1000 bytes with no Content-Length, so the client can notice an excess only
        // by counting what arrives, whereas /big announces its 5000 bytes beforehand.
        server.server.Get("/big-chunked", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
                std::string part(1000, 'y');
                for (int i = 0; i < 5; ++i)
                    sink.write(part.data(), part.size());
                sink.done();
                return true;
            });
        });
        // The redirect is written by hand to point at a local file, which the client must not
        // open.
        server.server.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
            res.status = 302;
            res.set_header("Location", "file:///etc/hostname");
        });
        server.server.Get("/moved", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/teapot");
        });
        server.server.Get(
            "/teapot", [](const httplib::Request&, httplib::Response& res) { res.status = 418; });
        server.Start();
    }
    // The default limit is 8388608 bytes, far above what these routes send, so only tests that
    // pass a limit run into it.
    HttpRequest Get(const std::string& path, size_t limit = size_t(8) << 20) {
        HttpRequest r;
        r.url = server.Url(path);
        r.maxBodyBytes = limit;
        return r;
    }
};

} // namespace

TEST_F(HttpClientTest, BodyOverTheLimitFailsWhetherOrNotItsLengthIsAnnounced) {
    for (const char* path : {"/big", "/big-chunked"}) {
        auto r = Finish(client, client.Start(Get(path, 1000)));
        ASSERT_TRUE(r) << path;
        EXPECT_FALSE(r->transferOk) << path;
        EXPECT_EQ(r->errorDescription, "response body larger than 1000 bytes") << path;
        // The bytes received before the limit was hit must not be handed on as a body.
        EXPECT_TRUE(r->body.empty()) << path;
    }
    // At the limit it passes.
    auto r = Finish(client, client.Start(Get("/big", 5000)));
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->transferOk);
    EXPECT_EQ(r->body.size(), 5000u);
}

TEST_F(HttpClientTest, RedirectsAreFollowedOnlyToHttp) {
    auto r = Finish(client, client.Start(Get("/to-file")));
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->Failed());
    EXPECT_FALSE(r->transferOk);
    EXPECT_TRUE(r->body.empty());

    r = Finish(client, client.Start(Get("/moved")));
    ASSERT_TRUE(r);
    // The status is that of the redirect's target, not the 302 on the way. A 418 counts as Failed
    // although a response did arrive.
    EXPECT_EQ(r->status, 418);
    EXPECT_TRUE(r->Failed());
    // Looking for the text at position 0 only makes this a "starts with" check, so the rest of the
    // description is free.
    EXPECT_EQ(r->errorDescription.rfind("HTTP/1.1 418", 0), 0u) << r->errorDescription;
}

TEST_F(HttpClientTest, OnlyHttpAndHttpsAddressesAreFetched) {
    for (const char* url : {"file:///etc/hostname", "ftp://127.0.0.1/", "gopher://127.0.0.1/"}) {
        HttpRequest req;
        req.url = url;
        auto r = Finish(client, client.Start(req));
        ASSERT_TRUE(r) << url;
        EXPECT_FALSE(r->transferOk) << url;
        EXPECT_FALSE(r->errorDescription.empty()) << url;
    }
}

TEST_F(HttpClientTest, CancelAndTakeForgetTheTransfer) {
    // Two transfers run side by side to show that cancelling one leaves the other able to finish.
    auto running = client.Start(Get("/big"));
    auto done = client.Start(Get("/big"));
    EXPECT_EQ(client.TransferCount(), 2u);
    client.Cancel(running);
    EXPECT_FALSE(client.IsDone(running));
    // A cancelled id yields no result at all, not a failed one.
    EXPECT_FALSE(client.Take(running));
    ASSERT_TRUE(Finish(client, done));
    EXPECT_FALSE(client.Take(done)); // taken once only
    EXPECT_EQ(client.TransferCount(), 0u);
}

TEST_F(HttpClientTest, AMethodOtherThanGetOrPostIsRefusedAtOnce) {
    HttpRequest req = Get("/big");
    req.method = "DELETE";
    auto id = client.Start(req);
    // No Poll comes before this check: the refusal is complete when Start returns, yet it is still
    // collected through Take like other results.
    EXPECT_TRUE(client.IsDone(id));
    auto r = client.Take(id);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->transferOk);
    EXPECT_EQ(r->errorDescription, "unsupported HTTP method DELETE");
}

TEST(NetworkReachability, OverrideWinsAndClears) {
    NetworkReachability::SetOverride(false);
    EXPECT_FALSE(NetworkReachability::IsReachable());
    NetworkReachability::SetOverride(true);
    EXPECT_TRUE(NetworkReachability::IsReachable());
    // Clearing matters beyond this test, since the override is static and would otherwise stay in
    // force for later tests in the process.
    NetworkReachability::SetOverride(std::nullopt);
    EXPECT_EQ(NetworkReachability::IsReachable(),
              NetworkReachability::OperatingSystemReportsNetwork());
}
