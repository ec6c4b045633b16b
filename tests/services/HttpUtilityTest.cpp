/*
 * Drives HttpUtility's request routines over real sockets, with a local server for ordinary
 * answers and raw servers for silence and cut-off replies. A request is created as a routine,
 * started on a host component and moved on by pumping frames until its callback has stored an
 * error or a body in an Outcome. Recording handlers copy what arrived into a shared record under
 * its mutex, so tests can check exact bytes or that nothing was sent. The shared client's transfer
 * count shows whether a request that finished, was cancelled or threw has been released. Address
 * masking and default settings are tested without a server.
 */
#include "services/HttpUtility.h"

#include "platform/core/Log.h"
#include "platform/net/HttpClient.h"

#include "ServiceTestSupport.h"

#include <atomic>
#include <mutex>
#include <stdexcept>

using namespace ghostline;
using namespace ghostline::test;

namespace {

// Written on the server's thread and read by the test, so access goes through m. The count adds up
// over recorded requests, while the other fields describe the latest one.
struct Received {
    std::mutex m;
    int count = 0;
    std::string method, path, body, contentType;
    // A multimap keeps repeated headers apart, so a test can tell one Content-Type from two.
    std::multimap<std::string, std::string> headers;
};

class HttpUtilityTest : public ServiceFixture {
protected:
    LoopbackServer server;
    Received received;

    void SetUp() override {
        ServiceFixture::SetUp();
        // Captures just this pointer, so handlers can keep their own copies after SetUp has
        // returned.
        auto record = [this](const httplib::Request& req) {
            std::lock_guard lock(received.m);
            ++received.count;
            received.method = req.method;
            received.path = req.path;
            received.body = req.body;
            received.contentType = req.get_header_value("Content-Type");
            // emplace adds to what is there, so without this the header counts would include
            // earlier requests.
            received.headers.clear();
            for (const auto& [k, v] : req.headers)
                received.headers.emplace(k, v);
        };
        server.server.Get("/ok", [record](const httplib::Request& req, httplib::Response& res) {
            record(req);
            res.set_content("{\"result\":\"台北\"}", "application/json");
        });
        // Success without content, which must reach the callback as an empty body and not as a
        // missing one.
        server.server.Get("/empty", [record](const httplib::Request& req, httplib::Response& res) {
            record(req);
            res.status = 200;
        });
        // This handler and the next two do not record, so RequestsSeen() leaves their requests
        // out.
        server.server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("not here", "text/plain");
        });
        server.server.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("stack trace", "text/plain");
        });
        server.server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            // 4096 bytes, to exceed the limit of 1000 that a test sets.
            res.set_content(std::string(4096, 'b'), "text/plain");
        });
        server.server.Post("/echo", [record](const httplib::Request& req, httplib::Response& res) {
            record(req);
            res.set_content("posted", "text/plain");
        });
        server.Start();
    }
    int RequestsSeen() {
        std::lock_guard lock(received.m);
        return received.count;
    }
    // Runs one request routine bound to the host until its callback has run.
    Outcome Run(plat::Routine (*make)(std::string, HttpResultCallback), const std::string& uri) {
        // Takes a plain function pointer with an address and a callback, which suits
        // SendGetRequest; posts need more arguments and are started by the tests themselves.
        Outcome o;
        host.StartRoutine(make(uri, o.Callback()));
        // The result is not checked here: if the callback never comes, calls is still 0 and the
        // caller's own check fails.
        Pump([&] { return o.calls > 0; });
        Frames(5); // a second callback would show up here
        return o;
    }
};

} // namespace

// In each case exactly one of error and body is set. An HTTP error status counts as a failure, and
// the page sent with it is not handed on.
TEST_F(HttpUtilityTest, GetAnswersEachOutcomeOnceWithTheExactTexts) {
    RawServer silent(RawServer::Mode::NeverAnswer);
    RawServer truncated(RawServer::Mode::Truncated);
    HttpSettings s = HttpUtility::Settings();
    // Limits the whole request, so it holds for the other cases as well; their local answers have
    // to arrive within it.
    s.totalTimeoutSeconds = 0.3; // the never-answering server is given up quickly
    s.maxBodyBytes = 1000;
    HttpUtility::SetSettings(s);

    struct Case {
        std::string uri;
        std::optional<std::string> error; // exact, or a prefix when `prefixOnly`
        bool prefixOnly;
        std::optional<std::string> body;
    } cases[] = {
        {server.Url("/ok"), std::nullopt, false, "{\"result\":\"台北\"}"},
        {server.Url("/empty"), std::nullopt, false, ""},
        {server.Url("/missing"), "server error:HTTP/1.1 404 Not Found", false, std::nullopt},
        {server.Url("/broken"), "server error:HTTP/1.1 500 Internal Server Error", false,
         std::nullopt},
        {"http://127.0.0.1:" + std::to_string(ClosedPort()) + "/", "server error:", true,
         std::nullopt},
        {silent.Url("/"), "server error:", true, std::nullopt},
        {truncated.Url("/"), "server error:", true, std::nullopt},
        {server.Url("/big"), "server error:response body larger than 1000 bytes", false,
         std::nullopt},
    };
    for (const Case& c : cases) {
        Outcome o = Run(&HttpUtility::SendGetRequest, c.uri);
        EXPECT_EQ(o.calls, 1) << c.uri;
        EXPECT_EQ(o.body, c.body) << c.uri;
        if (!c.error) {
            EXPECT_EQ(o.error, std::nullopt) << c.uri;
        } else if (c.prefixOnly) {
            ASSERT_TRUE(o.error) << c.uri;
            // rfind from position 0 can match just at the start, so a result of 0 means that the
            // text begins with the prefix. The size check then asks for a description after it.
            EXPECT_EQ(o.error->rfind(*c.error, 0), 0u) << c.uri << ": " << *o.error;
            EXPECT_GT(o.error->size(), c.error->size()) << "the failure is described";
        } else {
            EXPECT_EQ(o.error, c.error) << c.uri;
        }
    }
    // These failures reach the caller through the callback alone; the visible message belongs to
    // the missing network.
    EXPECT_TRUE(shownErrors.empty());
    EXPECT_EQ(plat::HttpClient::Shared().TransferCount(), 0u);
}

TEST_F(HttpUtilityTest, TimeOutIsDescribedAsSuch) {
    RawServer silent(RawServer::Mode::NeverAnswer);
    HttpSettings s = HttpUtility::Settings();
    s.totalTimeoutSeconds = 0.2;
    HttpUtility::SetSettings(s);
    Outcome o = Run(&HttpUtility::SendGetRequest, silent.Url("/"));
    ASSERT_TRUE(o.error);
    // Looks for the two words and leaves the rest of the text open.
    EXPECT_NE(o.error->find("timed out"), std::string::npos) << *o.error;
}

// Both handlers addressed here record their requests, so a count of 0 proves that nothing left the
// machine.
TEST_F(HttpUtilityTest, WithoutNetworkNothingIsSentAndTheMessageShowsOnce) {
    HttpSettings s = HttpUtility::Settings();
    s.networkReachable = false;
    HttpUtility::SetSettings(s);
    Outcome get = Run(&HttpUtility::SendGetRequest, server.Url("/ok"));
    EXPECT_EQ(get.calls, 1);
    EXPECT_EQ(get.error, "no network");
    EXPECT_EQ(get.body, std::nullopt);
    EXPECT_EQ(shownErrors, std::vector<ServiceErrorKind>{ServiceErrorKind::Network});

    Outcome post;
    // Started by hand and not pumped, so the callback has to run inside StartRoutine for the next
    // check to hold.
    host.StartRoutine(
        HttpUtility::SendPostRequestWithJsonStr(server.Url("/echo"), "{}", post.Callback()));
    EXPECT_EQ(post.calls, 1); // answered at once: there is nothing to wait for
    EXPECT_EQ(post.error, "no network");
    EXPECT_EQ(RequestsSeen(), 0);
    // One message for the GET and one for the POST.
    EXPECT_EQ(shownErrors.size(), 2u);

    // The argument false asks for the state without showing a message, so the count stays at 2.
    EXPECT_FALSE(HttpUtility::IsInternetAccessible(false));
    EXPECT_EQ(shownErrors.size(), 2u); // no message when not asked for
}

TEST_F(HttpUtilityTest, JsonPostSendsTheExactBytesWithTheJsonContentType) {
    // Non-ASCII text, an escaped quote and a nested array: parsing and writing the JSON again
    // could change these bytes, so the text has to be passed through as it is.
    const std::string json = "{\"名字\":\"小明 ✓\",\"n\":[1,2],\"esc\":\"a\\\"b\"}";
    Outcome o;
    host.StartRoutine(
        HttpUtility::SendPostRequestWithJsonStr(server.Url("/echo"), json, o.Callback()));
    ASSERT_TRUE(Pump([&] { return o.calls > 0; }));
    EXPECT_EQ(o.error, std::nullopt);
    EXPECT_EQ(o.body, "posted");
    // Held to the end of the test, so RequestsSeen(), which takes the same lock, must not be
    // called below.
    std::lock_guard lock(received.m);
    EXPECT_EQ(received.method, "POST");
    EXPECT_EQ(received.body, json);
    EXPECT_EQ(received.contentType, "application/json");
    EXPECT_EQ(received.headers.count("Content-Type"), 1u);
    // An Expect header would have the client wait for the server's go-ahead before sending the
    // body.
    EXPECT_EQ(received.headers.count("Expect"), 0u);
}

// In a form body a space turns into '+', and other text is escaped byte by byte as UTF-8: 去 is E5
// 8E BB and becomes %E5%8E%BB. The '&' in the message has to become %26, or it would start a new
// field.
TEST_F(HttpUtilityTest, FormPostSendsTheFieldsInOrderUrlEncoded) {
    Outcome o;
    host.StartRoutine(HttpUtility::SendPostRequestWithForm(
        server.Url("/echo"), {{"device_id", "dev 1"}, {"message", "去圖書館&快"}}, o.Callback()));
    ASSERT_TRUE(Pump([&] { return o.calls > 0; }));
    EXPECT_EQ(o.error, std::nullopt);
    std::lock_guard lock(received.m);
    EXPECT_EQ(received.contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(received.body,
              "device_id=dev+1&message=%E5%8E%BB%E5%9C%96%E6%9B%B8%E9%A4%A8%26%E5%BF%AB");
}

TEST_F(HttpUtilityTest, CreatingTheRoutineSendsNothingUntilItIsStarted) {
    Outcome o;
    {
        // The routine is destroyed unstarted at the end of the block, which must neither send the
        // request nor run the callback.
        plat::Routine unstarted = HttpUtility::SendGetRequest(server.Url("/ok"), o.Callback());
        Frames(10);
    }
    EXPECT_EQ(RequestsSeen(), 0);
    EXPECT_EQ(o.calls, 0);
}

TEST_F(HttpUtilityTest, CancellingTheOwnerReleasesTheRequestAndNeverCallsBack) {
    RawServer silent(RawServer::Mode::NeverAnswer);
    Outcome o;
    // A component of its own, so that disabling it ends this routine and leaves the fixture's host
    // running.
    auto& owner = engine.CreateObject("owner").AddComponent<Host>();
    owner.StartRoutine(HttpUtility::SendGetRequest(silent.Url("/"), o.Callback()));
    Frames(3);
    // Shows that a transfer was really open, so the 0 after disabling comes from the cancellation.
    EXPECT_EQ(plat::HttpClient::Shared().TransferCount(), 1u);
    owner.SetEnabled(false);
    EXPECT_EQ(plat::HttpClient::Shared().TransferCount(), 0u);
    Frames(20);
    EXPECT_EQ(o.calls, 0);

    // The same for a request whose answer has already arrived but was not handed over yet.
    Outcome late;
    auto& other = engine.CreateObject("other").AddComponent<Host>();
    other.StartRoutine(HttpUtility::SendGetRequest(server.Url("/ok"), late.Callback()));
    // Tries up to 20000 times with a pause of 1 ms, so at least 20 seconds pass before it gives up
    // on the server seeing the request.
    for (int i = 0; i < 20000 && RequestsSeen() == 0; ++i) {
        plat::HttpClient::Shared().Poll(); // the answer arrives without a frame to hand it over
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The handler records a request before its answer goes out, so the loop above can end too
    // early. Another 50 polls, at least 50 ms, let the answer come in.
    for (int i = 0; i < 50; ++i) {
        plat::HttpClient::Shared().Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Destroys the whole object, where the first half disabled the component; both have to drop
    // the request.
    engine.Destroy(other.Owner());
    Frames(30);
    EXPECT_EQ(late.calls, 0);
    EXPECT_EQ(plat::HttpClient::Shared().TransferCount(), 0u);
}

// The exception must end up in the log and not stop the frame loop, and the transfer must still be
// released.
TEST_F(HttpUtilityTest, ACallbackThatThrowsLeavesNoRequestBehind) {
    plat::LogCapture log;
    int calls = 0;
    host.StartRoutine(
        HttpUtility::SendGetRequest(server.Url("/ok"), [&](const std::optional<std::string>&,
                                                           const std::optional<std::string>&) {
            // Counted before the throw, or the pump below would never notice that the callback
            // ran.
            ++calls;
            throw std::runtime_error("story bug");
        }));
    ASSERT_TRUE(Pump([&] { return calls > 0; }));
    Frames(3);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(log.Contains("story bug"));
    EXPECT_EQ(plat::HttpClient::Shared().TransferCount(), 0u);
}

TEST_F(HttpUtilityTest, ManyRequestsRunAtOnce) {
    // Sized once and never grown: the callbacks write into these elements, which would move if the
    // vector were reallocated.
    std::vector<Outcome> outcomes(8);
    for (size_t i = 0; i < outcomes.size(); ++i)
        host.StartRoutine(HttpUtility::SendGetRequest(server.Url(i % 2 ? "/ok" : "/missing"),
                                                      outcomes[i].Callback()));
    ASSERT_TRUE(Pump([&] {
        for (const Outcome& o : outcomes)
            if (o.calls == 0)
                return false;
        return true;
    }));
    for (size_t i = 0; i < outcomes.size(); ++i) {
        EXPECT_EQ(outcomes[i].calls, 1);
        // Even indexes asked for /missing and odd ones for /ok, so errors are due at 0, 2, 4 and
        // 6.
        EXPECT_EQ(outcomes[i].error.has_value(), i % 2 == 0);
    }
}

// A redirect is followed if scheme, host and port stay the same, whether it is given as a path or
// a full address. Otherwise the request fails with the refused address in its error, for GET and
// POST alike.
TEST_F(HttpUtilityTest, RedirectsStayWithTheRequestsSchemeHostAndPort) {
    LoopbackServer other; // another port on the same machine: another server
    // Counted on the other server's thread and read here, hence atomic.
    std::atomic<int> otherRequests{0};
    other.server.Post("/catch", [&](const httplib::Request&, httplib::Response& res) {
        ++otherRequests;
        res.set_content("caught", "text/plain");
    });
    other.server.Get("/catch", [&](const httplib::Request&, httplib::Response& res) {
        ++otherRequests;
        res.set_content("caught", "text/plain");
    });
    other.Start();
    const std::string port = std::to_string(server.port);
    const std::string otherPort = std::to_string(other.port);
    auto redirect = [&](const std::string& path, int status, std::string location) {
        // Holds copies of status and location, since the handler is used long after this call has
        // returned.
        auto to = [status, location](const httplib::Request&, httplib::Response& res) {
            res.status = status;
            res.set_header("Location", location);
        };
        server.server.Get(path, to);
        server.server.Post(path, to);
    };
    redirect("/hop", 302, "/ok");
    redirect("/hop-absolute", 301, server.Url("/ok"));
    redirect("/to-port", 307, other.Url("/catch"));
    // localhost normally leads to the same machine, yet it is refused: the host counts as it is
    // written.
    redirect("/to-host", 302, "http://localhost:" + port + "/ok");
    redirect("/to-https", 302, "https://127.0.0.1:" + port + "/ok");
    // The key must be masked in the error while lang=en stays readable.
    redirect("/with-key", 307, other.Url("/catch?key=SECRET123&lang=en"));

    struct Case {
        const char* path;
        bool post;
        std::optional<std::string> error;
    } cases[] = {
        {"/hop", false, std::nullopt},
        {"/hop-absolute", false, std::nullopt},
        {"/to-port", false, "server error:redirect to " + other.Url("/catch") + " refused"},
        {"/to-port", true, "server error:redirect to " + other.Url("/catch") + " refused"},
        {"/to-host", false, "server error:redirect to http://localhost:" + port + "/ok refused"},
        {"/to-https", false, "server error:redirect to https://127.0.0.1:" + port + "/ok refused"},
        {"/with-key", true,
         "server error:redirect to " + other.Url("/catch?key=***&lang=en") + " refused"},
    };
    plat::LogCapture log;
    for (const Case& c : cases) {
        Outcome o;
        if (c.post)
            host.StartRoutine(HttpUtility::SendPostRequestWithJsonStr(
                server.Url(c.path), "{\"photo\":1}", o.Callback()));
        else
            host.StartRoutine(HttpUtility::SendGetRequest(server.Url(c.path), o.Callback()));
        ASSERT_TRUE(Pump([&] { return o.calls > 0; })) << c.path;
        EXPECT_EQ(o.error, c.error) << c.path;
        if (!c.error) {
            // A followed redirect delivers the body of /ok, not the redirect's own empty one.
            EXPECT_EQ(o.body, "{\"result\":\"台北\"}") << c.path;
        }
    }
    EXPECT_EQ(otherRequests, 0); // nothing, body or key, went to the other server
    for (const plat::LogLine& line : log.Lines())
        EXPECT_EQ(line.text.find("SECRET123"), std::string::npos) << line.text;
}

// The target is a path on the same server, which the ordinary rule would follow;
// RedirectRule::Never refuses it all the same. The error still shows the full address, resolved
// from "/echo".
TEST_F(HttpUtilityTest, ARequestThatRefusesRedirectsFailsOnAnyOfThem) {
    server.server.Post("/hop", [](const httplib::Request&, httplib::Response& res) {
        res.status = 308;
        res.set_header("Location", "/echo");
    });
    Outcome o;
    host.StartRoutine(HttpUtility::SendPostRequestWithJsonStr(server.Url("/hop"), "{}",
                                                              o.Callback(), RedirectRule::Never));
    ASSERT_TRUE(Pump([&] { return o.calls > 0; }));
    EXPECT_EQ(o.error, "server error:redirect to " + server.Url("/echo") + " refused");
    // /echo records its requests and this /hop handler does not, so 0 means that the redirect was
    // not followed.
    EXPECT_EQ(RequestsSeen(), 0);
}

// Parameter names are compared whole and without regard to case: KEY is masked, keyboard is not. A
// masked value ends at the next '&' or '#', so what follows is kept.
TEST(HttpUtilityMask, SecretQueryValuesAreMasked) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"https://h/v1/images:annotate?key=AIzaSECRET", "https://h/v1/images:annotate?key=***"},
        {"https://h/p?a=1&KEY=s&token=t#frag", "https://h/p?a=1&KEY=***&token=***#frag"},
        {"https://h/p?keyboard=1", "https://h/p?keyboard=1"},
        {"https://h/p", "https://h/p"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HttpUtility::MaskedUri(c.in), c.out);
}

TEST(HttpSettingsFile, DefaultsAndTheShippedFile) {
    // Keeps a user's own file out of the way while the settings are read.
    plat::Paths::SetDataDirOverride("/nonexistent-ghostline-config");
    HttpSettings s = HttpSettings::FromFile();
    // The values are already in s, so the override can be lifted before the checks.
    plat::Paths::SetDataDirOverride("");
    EXPECT_EQ(s.connectTimeoutSeconds, 15);
    EXPECT_EQ(s.totalTimeoutSeconds, 60);
    // 8 shifted left by 20 bits is 8388608 bytes, or 8 MiB.
    EXPECT_EQ(s.maxBodyBytes, size_t(8) << 20);
    // Left unset by default, neither true nor false; tests set it to false to act out a machine
    // without network.
    EXPECT_EQ(s.networkReachable, std::nullopt);
}
