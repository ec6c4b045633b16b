/*
 * Checks how place queries and push orders become HTTP requests and how the answers are read back,
 * from the text helpers up to real traffic. The plain tests call the formatting, place type,
 * settings and record functions directly, with no engine or server. The fixture tests drive one
 * BackendAPI component, either asking it for an address or sending requests to a server on this
 * machine. A request's result lands in an Outcome through a callback, so those tests run frames
 * before they look at it. The language and device id come from static sources that tests replace
 * and the fixture clears.
 */
#include "services/BackendAPI.h"
#include "services/BackendRecords.h"
#include "services/ServiceTextUtility.h"

#include "platform/core/Log.h"

#include "ServiceTestSupport.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>

using namespace ghostline;
using namespace ghostline::test;

namespace {

BackendConfig TestConfig(const std::string& domain) {
    BackendConfig c;
    c.serverDomain = domain;
    c.nearBySearchRoute = "/nearby?type={0}&lat={1}&lng={2}";
    c.nearestQueryRoute = "/nearest?keyword={0}&lat={1}&lng={2}";
    c.checkTypeRoute = "/check/{0}/{1},{2}";
    c.searchNearestStoreRoute = "/store?lat={0}&lng={1}";
    c.getCurCityRoute = "/city?lat={0}&lng={1}";
    c.scheduleRoute = "/push/schedule";
    c.testPushRoute = "/push/test";
    return c;
}

// Gives each test a BackendAPI living in an engine, so that its requests progress as frames run.
// The component is made in a member initializer, which relies on the base fixture being
// constructed first.
class BackendAPITest : public ServiceFixture {
protected:
    BackendAPI& api = engine.CreateObject("BackendAPI").AddComponent<BackendAPI>();

    void SetUp() override {
        ServiceFixture::SetUp();
        // A made-up domain is enough for tests that only build addresses; those that send
        // something put their own server's address here.
        api.backendConfig = TestConfig("https://b.test");
    }
    void TearDown() override {
        // The sources are static and outlive the fixture: left set, a lambda from one test would
        // still answer in the next.
        BackendAPI::SetLanguageCodeSource(nullptr);
        BackendAPI::SetDeviceIdSource(nullptr);
        ServiceFixture::TearDown();
    }
};

} // namespace

TEST(ServiceText, FloatsInShortestGeneralFormWithSevenDigits) {
    struct Case {
        float value;
        const char* text;
    } cases[] = {
        {25.06f, "25.06"},
        {121.5f, "121.5"},
        {25.0339f, "25.0339"},
        {121.5645f, "121.5645"},
        {-33.8688f, "-33.8688"},
        {0.1f, "0.1"},
        {100.0f, "100"},
        {3.14159265f, "3.141593"},
        {0.0001f, "0.0001"},
        {1e-05f, "1E-05"},
        {1234567.0f, "1234567"},
        {12345678.0f, "1.234568E+07"},
        {-0.0f, "0"},
        {0.0f, "0"},
        {std::numeric_limits<float>::quiet_NaN(), "NaN"},
        {std::numeric_limits<float>::infinity(), "Infinity"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ServiceTextUtility::FloatText(c.value), c.text) << c.text;
    // The text reads back as the same float wherever seven digits suffice.
    for (float f : {25.06f, 121.5645f, -33.8688f, 0.0001f})
        EXPECT_EQ(ServiceTextUtility::ParseFloat(ServiceTextUtility::FloatText(f)), f);
}

TEST(ServiceText, CompositeFormatting) {
    // Must exist before the first Format call, as the test counts the errors logged from here on.
    plat::LogCapture log;
    EXPECT_EQ(ServiceTextUtility::Format("/a?x={0}&y={1}", {"1", "2"}), "/a?x=1&y=2");
    // Arguments may be used out of order and more than once.
    EXPECT_EQ(ServiceTextUtility::Format("{1}{0}{1}", {"a", "b"}), "bab");
    // Doubled braces stand for literal ones, so {{0}} comes out as {0} and is not replaced by "v".
    EXPECT_EQ(ServiceTextUtility::Format("{{0}}={0}", {"v"}), "{0}=v");
    // Zero at this point shows that the two errors counted at the end come from the two faulty
    // formats alone.
    EXPECT_EQ(log.Count(plat::LogLevel::Error), 0u);
    // Faults are kept visible in the text and logged.
    EXPECT_EQ(ServiceTextUtility::Format("/a?x={2}", {"1"}), "/a?x={2}");
    // A placeholder that is not a number counts as a fault too, just like an index beyond the
    // arguments.
    EXPECT_EQ(ServiceTextUtility::Format("/a?x={y}", {"1"}), "/a?x={y}");
    EXPECT_EQ(log.Count(plat::LogLevel::Error), 2u);
}

// Exact float equality is justified here because seven digits are enough to restore these two
// values.
TEST(ServiceText, PositionTextRoundTrip) {
    EXPECT_EQ(ServiceTextUtility::PositionText(25.0339f, 121.5645f), "25.0339,121.5645");
    auto p = ServiceTextUtility::ParsePositionText("25.0339,121.5645");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->first, 25.0339f);
    EXPECT_EQ(p->second, 121.5645f);
    // In turn: empty, one number only, no numbers, the wrong separator, and nothing after the
    // comma. Each must give no position instead of a partly filled one.
    for (const char* bad : {"", "25.0339", "a,b", "25.0339;121.5", "25.0339,"})
        EXPECT_FALSE(ServiceTextUtility::ParsePositionText(bad)) << bad;
}

// The numbers and spellings are fixed because the names go into addresses.
// AdministrativeAreaLevel4 and 5 share the number 1003 with level 3, so a value cannot tell them
// apart and all come out under the level 3 name.
TEST(PlaceTypes, MemberNamesAndNumbers) {
    struct Case {
        PlaceType type;
        int number;
        const char* name;
    } cases[] = {
        {PlaceType::Other, 0, "Other"},
        {PlaceType::book_store, 12, "book_store"},
        {PlaceType::Hospital, 50, "Hospital"},
        {PlaceType::Library, 55, "Library"},
        {PlaceType::School, 82, "School"},
        {PlaceType::Zoo, 96, "Zoo"},
        {PlaceType::AdministrativeAreaLevel1, 1001, "AdministrativeAreaLevel1"},
        {PlaceType::AdministrativeAreaLevel4, 1003, "AdministrativeAreaLevel3"},
        {PlaceType::AdministrativeAreaLevel5, 1003, "AdministrativeAreaLevel3"},
        {PlaceType::ColloquialArea, 1004, "ColloquialArea"},
        {PlaceType::Country, 1005, "Country"},
        {PlaceType::TransitStation, 1030, "TransitStation"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(int(c.type), c.number) << c.name;
        EXPECT_EQ(BackendConfig::PlaceTypeName(c.type), c.name);
    }
    EXPECT_EQ(BackendConfig::PlaceTypeFromName("book_store"), PlaceType::book_store);
    // The shared names can still be read, but they do not survive a round trip: level 5 goes in
    // and level 3 comes out.
    EXPECT_EQ(BackendConfig::PlaceTypeFromName("AdministrativeAreaLevel5"),
              PlaceType::AdministrativeAreaLevel3);
    // Names match exactly, including case and underscores: "book_store" and "School" are members,
    // "BookStore" and "school" are not.
    EXPECT_FALSE(BackendConfig::PlaceTypeFromName("BookStore"));
    EXPECT_FALSE(BackendConfig::PlaceTypeFromName("school"));
    // 97 lies in the gap between Zoo (96) and the 1001 range; a number without a member gives an
    // empty name.
    EXPECT_EQ(BackendConfig::PlaceTypeName(PlaceType(97)), "");
}

TEST_F(BackendAPITest, AddressesAreBuiltExactly) {
    // Has to be set before the table below, whose initializers build the addresses at once. With
    // zh-TW the city address gets no language parameter.
    BackendAPI::SetLanguageCodeSource([] { return std::string("zh-TW"); });
    struct Case {
        std::string uri;
        const char* expected;
    } cases[] = {
        {api.NearBySearchUri(PlaceType::Library, 25.06f, 121.5f),
         "https://b.test/nearby?type=Library&lat=25.06&lng=121.5"},
        {api.NearBySearchUri(PlaceType::book_store, 25.06f, 121.5f),
         "https://b.test/nearby?type=book_store&lat=25.06&lng=121.5"},
        {api.NearBySearchUri(PlaceType::School, 25.0339f, 121.5645f),
         "https://b.test/nearby?type=School&lat=25.0339&lng=121.5645"},
        {api.CheckTypeUri(PlaceType::Hospital, -33.8688f, 151.2093f),
         "https://b.test/check/Hospital/-33.8688,151.2093"},
        {api.NearestHospitalUri(25.06f, 121.5f),
         "https://b.test/nearest?keyword=hospital&lat=25.06&lng=121.5"},
        {api.NearestStoreUri(0.0001f, -0.0f), "https://b.test/store?lat=0.0001&lng=0"},
        {api.CurCityUri(25.06f, 121.5f), "https://b.test/city?lat=25.06&lng=121.5"},
        {api.ScheduleUri(), "https://b.test/push/schedule"},
        {api.TestPushUri(), "https://b.test/push/test"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.uri, c.expected);
}

// Only "zh-TW" leaves the address alone. Any other code tried here, even zh-CN or an empty one,
// adds "&language=en" and not the code itself.
TEST_F(BackendAPITest, CityRequestCarriesEnglishUnlessTraditionalChinese) {
    struct Case {
        const char* language;
        const char* expected;
    } cases[] = {
        {"zh-TW", "https://b.test/city?lat=25.06&lng=121.5"},
        {"en", "https://b.test/city?lat=25.06&lng=121.5&language=en"},
        {"zh-CN", "https://b.test/city?lat=25.06&lng=121.5&language=en"},
        {"ja", "https://b.test/city?lat=25.06&lng=121.5&language=en"},
        {"", "https://b.test/city?lat=25.06&lng=121.5&language=en"},
    };
    for (const Case& c : cases) {
        std::string code = c.language;
        BackendAPI::SetLanguageCodeSource([code] { return code; });
        EXPECT_EQ(api.CurCityUri(25.06f, 121.5f), c.expected) << c.language;
    }
}

TEST_F(BackendAPITest, RequestsReachTheServerAndBodiesComeBackRaw) {
    LoopbackServer server;
    std::mutex m;
    std::vector<std::string> targets;
    std::vector<std::string> bodies;
    auto log = [&](const httplib::Request& req) {
        // The server's handlers run on its own threads, so the two lists are shared with the test
        // and guarded by the mutex.
        std::lock_guard lock(m);
        targets.push_back(req.method + " " + req.target);
        bodies.push_back(req.body);
    };
    // The pattern takes any path, so a wrongly built address is still recorded and shows up in the
    // comparison of targets.
    server.server.Get(R"(/.*)", [&](const httplib::Request& req, httplib::Response& res) {
        log(req);
        res.set_content("{\"results\":[{\"lat\":25.1,\"lng\":121.6,\"name\":\"國小\"}]}",
                        "application/json");
    });
    server.server.Post(R"(/.*)", [&](const httplib::Request& req, httplib::Response& res) {
        log(req);
        // An answer without content: the caller must see a successful, empty body, as checked on
        // o[5] below.
        res.status = 204;
    });
    server.Start();
    api.backendConfig = TestConfig(server.Url(""));
    BackendAPI::SetLanguageCodeSource([] { return std::string("en"); });
    BackendAPI::SetDeviceIdSource([] { return std::string("device 42"); });

    std::vector<Outcome> o(7);
    api.DoNearBySearch(PlaceType::Library, 25.06f, 121.5f, o[0].Callback());
    api.DoCheckTypeReq(PlaceType::book_store, 25.06f, 121.5f, o[1].Callback());
    api.SearchNearestStore(25.06f, 121.5f, o[2].Callback());
    api.SearchNearestHospital(25.06f, 121.5f, o[3].Callback());
    api.DoGetCurCityReq(25.06f, 121.5f, o[4].Callback());
    api.ScheduleLocationPush("dev-1", "25.06,121.5", "2026-12-24 20:00", "到圖書館",
                             o[5].Callback());
    api.TestPushNotification(o[6].Callback());
    // Runs frames until all seven callbacks have fired; the requests are under way together and
    // may finish in any order.
    ASSERT_TRUE(Pump([&] {
        for (const Outcome& x : o)
            if (!x.calls)
                return false;
        return true;
    }));
    for (const Outcome& x : o) {
        // Exactly one call each: a second callback for the same request would be caught here.
        EXPECT_EQ(x.calls, 1);
        EXPECT_EQ(x.error, std::nullopt);
    }
    EXPECT_EQ(o[0].body, "{\"results\":[{\"lat\":25.1,\"lng\":121.6,\"name\":\"國小\"}]}");
    EXPECT_EQ(o[5].body, "");
    std::lock_guard lock(m);
    // Arrival order is not fixed, so the list is sorted; in byte order the GET lines come before
    // the POST lines.
    std::sort(targets.begin(), targets.end());
    EXPECT_EQ(targets, (std::vector<std::string>{
                           "GET /check/book_store/25.06,121.5",
                           "GET /city?lat=25.06&lng=121.5&language=en",
                           "GET /nearby?type=Library&lat=25.06&lng=121.5",
                           "GET /nearest?keyword=hospital&lat=25.06&lng=121.5",
                           "GET /store?lat=25.06&lng=121.5",
                           "POST /push/schedule",
                           "POST /push/test",
                       }));
    // The body is form encoded: a comma becomes %2C, a colon %3A, a space a plus sign, and each
    // Chinese character three UTF-8 bytes, such as %E5%88%B0 for the first. The event type is not
    // among the call's arguments; the client adds it.
    const std::string schedule =
        "device_id=dev-1&event_type=library&location=25.06%2C121.5&"
        "schedule=2026-12-24+20%3A00&message=%E5%88%B0%E5%9C%96%E6%9B%B8%E9%A4%A8";
    EXPECT_NE(std::find(bodies.begin(), bodies.end(), schedule), bodies.end());
    // This id comes from the device id source, whereas the schedule body carries the id passed to
    // the call.
    EXPECT_NE(std::find(bodies.begin(), bodies.end(), "device_id=device+42"), bodies.end());
}

TEST_F(BackendAPITest, DisablingTheClientCancelsItsRequests) {
    // A server that never answers keeps the request open, so that disabling the component meets
    // one still in flight.
    RawServer silent(RawServer::Mode::NeverAnswer);
    api.backendConfig = TestConfig(silent.Url(""));
    Outcome o;
    api.DoNearBySearch(PlaceType::School, 25.06f, 121.5f, o.Callback());
    Frames(3);
    api.SetEnabled(false);
    Frames(30);
    // After cancelling, the callback stays silent: it receives neither a body nor an error.
    EXPECT_EQ(o.calls, 0);
    // Errors reach the caller unchanged.
    api.SetEnabled(true);
    // Nothing listens on this port, so the connection fails. The same Outcome can be used again
    // because its call count is still zero.
    api.backendConfig = TestConfig("http://127.0.0.1:" + std::to_string(ClosedPort()));
    api.DoNearBySearch(PlaceType::School, 25.06f, 121.5f, o.Callback());
    ASSERT_TRUE(Pump([&] { return o.calls > 0; }));
    ASSERT_TRUE(o.error);
    // Searching backwards from position 0 can only match at the start, so this checks the prefix
    // and leaves the rest of the message open.
    EXPECT_EQ(o.error->rfind("server error:", 0), 0u);
}

TEST_F(BackendAPITest, WithoutABackendNothingIsSentAndEveryOperationSaysSo) {
    LoopbackServer server;
    // Atomic because the handler counts on a server thread while the test reads the value on its
    // own.
    std::atomic<int> requests{0};
    server.server.Get(R"(/.*)", [&](const httplib::Request&, httplib::Response&) { ++requests; });
    server.Start();
    api.backendConfig = TestConfig("");
    // This route is a complete address of a running server, so a client that looked at the route
    // without checking the domain would be caught by the counter.
    api.backendConfig.checkTypeRoute = server.Url("/check/{0}"); // routes alone reach nothing
    std::vector<Outcome> o(7);
    api.DoNearBySearch(PlaceType::Library, 25.06f, 121.5f, o[0].Callback());
    api.DoCheckTypeReq(PlaceType::Library, 25.06f, 121.5f, o[1].Callback());
    api.SearchNearestStore(25.06f, 121.5f, o[2].Callback());
    api.SearchNearestHospital(25.06f, 121.5f, o[3].Callback());
    api.DoGetCurCityReq(25.06f, 121.5f, o[4].Callback());
    api.ScheduleLocationPush("d", "l", "t", "m", o[5].Callback());
    api.TestPushNotification(o[6].Callback());
    Frames(10);
    for (size_t i = 0; i < o.size(); ++i) {
        EXPECT_EQ(o[i].calls, 1) << i;
        EXPECT_EQ(o[i].error, "no backend") << i;
        // No body at all, as distinct from the empty body of a successful answer without content.
        EXPECT_EQ(o[i].body, std::nullopt) << i;
    }
    EXPECT_EQ(requests, 0);
    EXPECT_TRUE(shownErrors.empty()); // no network window: the network is not at fault
}

TEST(BackendSettings, TheShippedFileHasEveryRouteWithItsPlaceholders) {
    // Points the data folder at a path that does not exist, so no settings there can change what
    // is loaded. The override is cleared straight after loading, before any check can fail.
    plat::Paths::SetDataDirOverride("/nonexistent-ghostline-config");
    BackendConfig c = BackendConfig::FromSettingsFile();
    plat::Paths::SetDataDirOverride("");
    // No address: the game's own places service is used (and no address that cannot resolve).
    EXPECT_EQ(c.serverDomain, "");
    for (const std::string* route : {&c.nearBySearchRoute, &c.nearestQueryRoute, &c.checkTypeRoute})
        for (const char* p : {"{0}", "{1}", "{2}"})
            EXPECT_NE(route->find(p), std::string::npos) << *route << " lacks " << p;
    for (const std::string* route : {&c.searchNearestStoreRoute, &c.getCurCityRoute})
        for (const char* p : {"{0}", "{1}"})
            EXPECT_NE(route->find(p), std::string::npos) << *route << " lacks " << p;
    // The client appends "&language=en" to this route, which only forms a proper query if a
    // question mark is already there.
    EXPECT_NE(c.getCurCityRoute.find('?'), std::string::npos);
    EXPECT_FALSE(c.scheduleRoute.empty());
    EXPECT_FALSE(c.testPushRoute.empty());
}

// Covers what a reader tolerates: unknown fields such as "extra" are skipped, a missing name
// becomes empty and an empty result list is a valid answer.
TEST(BackendRecords, AnswersWithTheirFieldsAreRead) {
    auto near = NearBySearchResponse::FromJson(
        R"({"results":[{"lat":25.06,"lng":121.5,"name":"A","extra":1},{"lat":0,"lng":0}]})");
    ASSERT_TRUE(near);
    ASSERT_EQ(near->results.size(), 2u);
    EXPECT_EQ(near->results[0].lat, 25.06f);
    EXPECT_EQ(near->results[0].name, "A");
    EXPECT_EQ(near->results[1].name, ""); // the name may be left out
    EXPECT_TRUE(NearBySearchResponse::FromJson(R"({"results":[]})")->results.empty());

    auto check = CheckTypeResponse::FromJson(R"({"place":{"lat":1,"lng":2},"result":true})");
    ASSERT_TRUE(check);
    EXPECT_TRUE(check->result);
    EXPECT_EQ(check->place.lng, 2.0f);
    // The place may be absent when the result is false; the result itself may not, as the next
    // test shows.
    EXPECT_FALSE(CheckTypeResponse::FromJson(R"({"result":false})")->result); // no place found

    EXPECT_EQ(GetCurCityResponse::FromJson(R"({"result":"Taipei"})")->result, "Taipei");
    EXPECT_EQ(
        NearestQueryResult::FromJson(R"({"result":{"name":"H","lat":1,"lng":2}})")->result.name,
        "H");
    EXPECT_TRUE(SimpleResponse::FromJson(R"({"result":true})")->result);
}

TEST(BackendRecords, AMissingOrWronglyTypedFieldIsNoAnswerAndSaysWhy) {
    using Reader = bool (*)(std::string_view, std::string*);
    // Lambdas without captures convert to the plain function pointer, so readers of six different
    // record types fit one table. Only success and the reason are kept.
    const Reader place = [](std::string_view b, std::string* e) {
        return PlaceData::FromJson(b, e).has_value();
    };
    const Reader near = [](std::string_view b, std::string* e) {
        return NearBySearchResponse::FromJson(b, e).has_value();
    };
    const Reader check = [](std::string_view b, std::string* e) {
        return CheckTypeResponse::FromJson(b, e).has_value();
    };
    const Reader nearest = [](std::string_view b, std::string* e) {
        return NearestQueryResult::FromJson(b, e).has_value();
    };
    const Reader city = [](std::string_view b, std::string* e) {
        return GetCurCityResponse::FromJson(b, e).has_value();
    };
    const Reader simple = [](std::string_view b, std::string* e) {
        return SimpleResponse::FromJson(b, e).has_value();
    };
    // The reason names the path to the field, with array positions counted from zero, and quotes
    // the value found: in [{"lat":1,"lng":2},7] the second entry gives "results[1] is 7, not an
    // object". Types are not converted, so "true" in quotes is no boolean and "1" no number. A
    // single bad entry rejects the whole list.
    struct Case {
        Reader read;
        const char* body;
        const char* why;
    } cases[] = {
        {place, "{}", "lat is missing"},
        {place, R"({"lat":1e300,"lng":2})", "lat is 1e+300, outside -90 to 90"},
        {place, R"({"lat":1,"lng":-181})", "lng is -181, outside -180 to 180"},
        {place, R"({"lat":true,"lng":2})", "lat is true, not a number"},
        {near, R"({"results":"none"})", R"(results is "none", not an array)"},
        {near, R"({"results":[{"lat":1,"lng":2},7]})", "results[1] is 7, not an object"},
        {near, R"({"results":[{"name":"B"}]})", "results[0].lat is missing"},
        {near, "{}", "results is missing"},
        {check, R"({"result":"true"})", R"(result is "true", not true or false)"},
        {check, R"({"place":{"lat":1,"lng":2}})", "result is missing"},
        {check, R"({"result":true,"place":{"lat":"1","lng":2}})",
         R"(place.lat is "1", not a number)"},
        {check, R"({"result":true,"place":[]})", "place is [], not an object"},
        {nearest, R"({"result":{"name":"H"}})", "result.lat is missing"},
        {city, R"({"result":42})", "result is 42, not a text"},
        {simple, "{}", "result is missing"},
        {simple, "[1]", "the answer is [1], not a JSON object"},
        {city, "42", "the answer is 42, not a JSON object"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(c.read(c.body, &why)) << c.body;
        EXPECT_EQ(why, c.why) << c.body;
    }
    // Empty text, cut-off JSON and a bare null must also fail with a reason, but its wording is
    // left open.
    for (const char* bad : {"", "{", "null"}) {
        std::string why;
        EXPECT_FALSE(PlaceData::FromJson(bad, &why)) << bad;
        EXPECT_FALSE(why.empty()) << bad;
    }
}
