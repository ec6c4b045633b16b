// ghostline-places answers the game's own backend client: the shipped routes, a small
// database built from the fixture lists, the client's record readers on every answer.
#include "tools/places/lib/PlacesService.h"
#include "services/BackendAPI.h"
#include "services/BackendRecords.h"
#include "tools/places/lib/PlaceCsv.h"
#include "tools/places/lib/PlacesHttp.h"

#include "tests/services/ServiceTestSupport.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <random>

using namespace ghostline;
using namespace ghostline::places;
using namespace ghostline::test;

namespace {

const std::string kFixtures = std::string(GHOSTLINE_TEST_DIR) + "/fixtures";
// Both values are exact in binary, so turning them into query text and back cannot shift the point
// that the fixture names measure their distances from.
constexpr float kALat = 25.0f, kALng = 121.5f;

// Builds the database from the fixture lists, then opens it a second time. The importing store
// ends with the inner block, before the file is opened again, so the tests read what reached the
// file.
PlaceStore FixtureStore(const std::string& path) {
    std::string error;
    {
        auto created = PlaceStore::Create(path, error);
        EXPECT_TRUE(created) << error;
        std::vector<std::string> errors;
        EXPECT_TRUE(PlaceCsv::LoadFolder(kFixtures, *created, errors));
        // The streamed message is evaluated only on failure, so front() is not called on an empty
        // list.
        EXPECT_TRUE(errors.empty()) << errors.front();
    }
    auto opened = PlaceStore::Open(path, error);
    EXPECT_TRUE(opened) << error;
    return std::move(*opened);
}

// Runs client and service in one process, joined by a loopback server: api sends real requests,
// the service answers from the store, and Ask pumps until the callback has run. Members are
// destroyed in reverse order, so the server goes before the service mounted on it, and the service
// before the store it was built on. Keep that order when adding members.
class PlacesTest : public ServiceFixture {
protected:
    BackendAPI& api = engine.CreateObject("BackendAPI").AddComponent<BackendAPI>();
    std::optional<PlaceStore> store;
    std::unique_ptr<PlacesService> service;
    LoopbackServer server;

    void SetUp() override {
        ServiceFixture::SetUp();
        // The store has to be filled first, because the service is built on it and the server's
        // routes on the service.
        store = FixtureStore((dir / "places.db").string());
        std::vector<std::string> routeErrors;
        // The server reads the same settings the client does.
        service = std::make_unique<PlacesService>(*store, BackendConfig::FromSettingsFile(),
                                                  PlacesOptions{}, routeErrors);
        EXPECT_TRUE(routeErrors.empty());
        MountPlaces(server.server, *service);
        server.Start();
        api.backendConfig = BackendConfig::FromSettingsFile();
        // Only the client's domain is replaced, and only once the server runs. The routes stay as
        // the settings give them, so a route the two sides read differently fails here.
        api.backendConfig.serverDomain = server.Url("");
    }
    void TearDown() override {
        // The language source is set on the class and not on api, so one installed by a test would
        // otherwise outlive it.
        BackendAPI::SetLanguageCodeSource(nullptr);
        ServiceFixture::TearDown();
    }

    // Sends one request and waits for its answer. If none comes, the expectation fails and the
    // outcome returned has no calls counted.
    Outcome Ask(const std::function<void(HttpResultCallback)>& send) {
        Outcome o;
        send(o.Callback());
        EXPECT_TRUE(Pump([&] { return o.calls > 0; }));
        return o;
    }
};

// Joins the names in the order of the answer, so a comparison checks the sorting too. An empty
// list gives "", which stays distinct from "unreadable".
std::string Names(const std::string& body) {
    auto r = NearBySearchResponse::FromJson(body);
    if (!r)
        return "unreadable";
    std::string out;
    for (const PlaceData& p : r->results)
        out += (out.empty() ? "" : " | ") + p.name;
    return out;
}

// A negative answer still carries the nearest place. With no place at all the name is empty and
// the text ends after "not at ".
std::string Checked(const std::string& body) {
    auto r = CheckTypeResponse::FromJson(body);
    if (!r)
        return "unreadable";
    return std::string(r->result ? "at " : "not at ") + r->place.name;
}

std::string BareName(const std::string& body) {
    auto r = PlaceData::FromJson(body);
    return r ? r->name : "unreadable";
}

// The hospital answer wraps its place in a result, while the store answer read by BareName is the
// place itself.
std::string NearestName(const std::string& body) {
    auto r = NearestQueryResult::FromJson(body);
    return r ? r->result.name : "unreadable";
}

std::string CityName(const std::string& body) {
    auto r = GetCurCityResponse::FromJson(body);
    return r ? r->result : "unreadable";
}

} // namespace

TEST_F(PlacesTest, TheClientReadsEveryAnswerAsExpected) {
    using Reader = std::string (*)(const std::string&);
    struct Case {
        const char* what;
        std::function<void(HttpResultCallback)> send;
        Reader read;
        std::string expected;
    };
    // The school check starts 0.002 degrees north of A, about 222 m, and the school lies 110 m
    // south of A: some 330 m, too far to be "at" it, while the book store at 100 m counts.
    const Case cases[] = {
        {"libraries near A, nearest first, none beyond 10 km",
         [&](auto cb) { api.DoNearBySearch(PlaceType::Library, kALat, kALng, cb); }, Names,
         "Library 55 m north of A | Library, 1.1 km north of A"},
        {"schools near A",
         [&](auto cb) { api.DoNearBySearch(PlaceType::School, kALat, kALng, cb); }, Names,
         "School 110 m south of A | School 1 km east of A | School 3 km west of A | "
         "School 3.3 km north of A"},
        {"a type with no place", [&](auto cb) { api.DoNearBySearch(PlaceType::Zoo, 25, 121, cb); },
         Names, ""},
        {"at a library", [&](auto cb) { api.DoCheckTypeReq(PlaceType::Library, kALat, kALng, cb); },
         Checked, "at Library 55 m north of A"},
        {"330 m from the nearest school",
         [&](auto cb) { api.DoCheckTypeReq(PlaceType::School, 25.002f, 121.5f, cb); }, Checked,
         "not at School 110 m south of A"},
        {"the book store the photo task falls back to",
         [&](auto cb) { api.DoCheckTypeReq(PlaceType::book_store, kALat, kALng, cb); }, Checked,
         "at Books 100 m east of A"},
        {"no place of the type anywhere near",
         [&](auto cb) { api.DoCheckTypeReq(PlaceType::Zoo, kALat, kALng, cb); }, Checked,
         "not at "},
        {"nearest store of any kind", [&](auto cb) { api.SearchNearestStore(kALat, kALng, cb); },
         BareName, "Books 100 m east of A"},
        {"nearest hospital", [&](auto cb) { api.SearchNearestHospital(kALat, kALng, cb); },
         NearestName, "Hospital 2.2 km north of A"},
        {"the city in Traditional Chinese",
         [&](auto cb) {
             BackendAPI::SetLanguageCodeSource([] { return std::string("zh-TW"); });
             api.DoGetCurCityReq(25.01f, 121.51f, cb);
         },
         CityName, "甲市"},
        {"the city in English",
         [&](auto cb) {
             // This source also stays in force for the rows below, until TearDown clears it.
             BackendAPI::SetLanguageCodeSource([] { return std::string("en"); });
             api.DoGetCurCityReq(22.01f, 120.01f, cb);
         },
         CityName, "B City"},
        {"outside every city", [&](auto cb) { api.DoGetCurCityReq(0, 0, cb); }, CityName, ""},
        {"a scheduled push is taken",
         [&](auto cb) { api.ScheduleLocationPush("d", "25,121", "2026-12-24 20:00", "m", cb); },
         [](const std::string& b) { return std::string(SimpleResponse::FromJson(b) ? "ok" : "-"); },
         "ok"},
    };
    for (const Case& c : cases) {
        Outcome o = Ask(c.send);
        EXPECT_EQ(o.error, std::nullopt) << c.what;
        EXPECT_EQ(c.read(o.body.value_or("")), c.expected) << c.what << ": " << o.body.value_or("");
    }
}

TEST_F(PlacesTest, BadQueriesAreAnsweredWithAnErrorTheClientHandles) {
    // A query that matches a route but holds a bad value gets 400; a sound query with nothing in
    // range gets 404, as does a target that fits no route. An empty lat still fits its route and
    // is reported as missing, whereas leaving out type altogether fits none. Type names are
    // case-sensitive, but the keyword "zoo" finds Zoo.
    struct Case {
        const char* target;
        int status;
        const char* error;
    } cases[] = {
        {"/api/places/nearby?type=Libary&lat=25&lng=121.5", 400, "\"Libary\" is no place type"},
        {"/api/places/nearby?type=library&lat=25&lng=121.5", 400, "\"library\" is no place type"},
        {"/api/places/check?type=Library&lat=&lng=121.5", 400, "lat is missing"},
        {"/api/places/check?type=Library&lat=abc&lng=121.5", 400, "lat \"abc\" is not a number"},
        {"/api/places/check?type=Library&lat=NaN&lng=121.5", 400, "lat \"NaN\" is not a number"},
        {"/api/places/store?lat=91&lng=121.5", 400, "lat 91 is outside -90 to 90"},
        {"/api/places/store?lat=25&lng=-180.5", 400, "lng -180.5 is outside -180 to 180"},
        {"/api/places/nearest?keyword=zoo&lat=25&lng=121.5", 404, "no Zoo within 50 km"},
        {"/api/places/nearest?keyword=dragon&lat=25&lng=121.5", 400,
         "\"dragon\" names no place type"},
        {"/api/places/store?lat=0&lng=0", 404, "no store within 50 km"},
        {"/api/places/nearby?lat=25&lng=121.5", 404,
         "no route GET /api/places/nearby?lat=25&lng=121.5"},
    };
    for (const Case& c : cases) {
        // Handle is called directly, since the client's typed calls cannot send text such as "abc"
        // for a coordinate.
        Answer a = service->Handle("GET", c.target);
        EXPECT_EQ(a.status, c.status) << c.target;
        auto body = nlohmann::json::parse(a.body, nullptr, false);
        EXPECT_EQ(body.value("error", std::string("-")), c.error) << c.target;
    }
    // Through the client: the answer arrives as a server error, never as a place.
    Outcome o = Ask([&](auto cb) { api.DoNearBySearch(PlaceType(97), kALat, kALng, cb); });
    // The client reports the status line, not the error text from the body.
    EXPECT_EQ(o.error, "server error:HTTP/1.1 400 Bad Request");
    o = Ask([&](auto cb) { api.SearchNearestHospital(0, 0, cb); });
    EXPECT_EQ(o.error, "server error:HTTP/1.1 404 Not Found");
}

TEST(PlaceRoutes, AnyRouteTextOfTheSettingsIsServed) {
    std::string error;
    auto store = PlaceStore::Create(":memory:", error);
    ASSERT_TRUE(store);
    std::vector<std::string> errors;
    ASSERT_TRUE(PlaceCsv::LoadFolder(kFixtures, *store, errors));
    // Starts from a default config instead of the settings file, so only the routes set below have
    // text. The numbers fix the meaning: type, lat, lng for the place routes, but lat, lng for the
    // city, which has no type.
    BackendConfig routes;
    routes.checkTypeRoute = "/check/{0}/{1},{2}";          // placeholders in the path
    routes.nearBySearchRoute = "/n?lng={2}&lat={1}&t={0}"; // in another order
    routes.getCurCityRoute = "/c?lat={0}&lng={1}";
    routes.nearestQueryRoute = "/broken/{0";
    // A route that cannot be used is reported in errors and does not keep the others from being
    // served.
    PlacesService service(*store, routes, {}, errors);
    EXPECT_EQ(errors.size(), 5u); // the broken one and the four left empty
    // The body is compared as exact text, so key order and number format count as well.
    EXPECT_EQ(service.Handle("GET", "/check/Library/25,121.5").body,
              R"({"place":{"lat":25.0005,"lng":121.5,"name":"Library 55 m north of A"},)"
              R"("result":true})");
    // Read by position, 121.5 would be taken as the type and refused, so the status alone shows
    // that the placeholder numbers decide.
    EXPECT_EQ(service.Handle("GET", "/n?lng=121.5&lat=25.0005&t=book_store").status, 200);
    // language is not part of the route text, yet it is accepted after it and selects the name.
    EXPECT_EQ(service.Handle("GET", "/c?lat=25&lng=121.5&language=en").body,
              R"({"result":"A City"})");
    EXPECT_EQ(service.Handle("GET", "/c?lat=25&lng=121.5&language=zh-TW").body,
              R"({"result":"甲市"})");
    // The last placeholder must not swallow "/more": that would give a 400 for a bad lng instead
    // of a 404.
    EXPECT_EQ(service.Handle("GET", "/check/Library/25,121.5/more").status, 404);
}
