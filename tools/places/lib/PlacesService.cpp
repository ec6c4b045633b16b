/*
 * Turns a request's method and target into a JSON answer drawn from the PlaceStore. The
 * constructor parses the configured route texts into a table; Handle walks it, takes the first
 * match and passes the placeholder texts to the handler of that kind. Handlers read their
 * arguments through ReadTypedQuery or ReadPosition, which supply the reason for a 400, and then
 * query the store. The store is held by reference and must outlive the service, whereas the config
 * is used only during construction.
 */
#include "tools/places/lib/PlacesService.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace ghostline::places {

namespace {

using nlohmann::json;

Answer Error(int status, const std::string& why) {
    return {status, json{{"error", why}}.dump()};
}

json PlaceJson(const Place& p) {
    return json{{"lat", p.lat}, {"lng", p.lng}, {"name", p.name}};
}

// A coordinate of the query; `why` says what is wrong with it.
std::optional<double> Coordinate(const std::string& text, const char* what, double limit,
                                 std::string& why) {
    double v = 0;
    const char* end = text.data() + text.size();
    // from_chars ignores the locale and takes no leading blank or plus sign. The whole text must
    // be used up, so "25.0x" is refused; "nan" and "inf" do parse, which is why isfinite is tested
    // as well.
    auto [at, ec] = std::from_chars(text.data(), end, v);
    if (text.empty())
        why = std::string(what) + " is missing";
    else if (ec != std::errc() || at != end || !std::isfinite(v))
        why = std::string(what) + " \"" + text + "\" is not a number";
    else if (v < -limit || v > limit)
        why = std::string(what) + " " + text + " is outside -" + std::to_string(int(limit)) +
              " to " + std::to_string(int(limit));
    else
        return v;
    return std::nullopt;
}

struct Position {
    double lat = 0, lng = 0;
};

// Expects the latitude at index `first` and the longitude right after it. An absent argument is
// treated as an empty one and reported as missing; when both are bad, only the latitude is named.
std::optional<Position> ReadPosition(const std::vector<std::string>& args, size_t first,
                                     std::string& why) {
    auto lat = Coordinate(args.size() > first ? args[first] : "", "lat", 90, why);
    if (!lat)
        return std::nullopt;
    auto lng = Coordinate(args.size() > first + 1 ? args[first + 1] : "", "lng", 180, why);
    if (!lng)
        return std::nullopt;
    return Position{*lat, *lng};
}

// Brings names to a common form for comparison: "book_store" and "BookStore" both become
// "bookstore".
std::string Folded(std::string_view text) {
    std::string out;
    for (char c : text)
        if (c != '_')
            out += char(std::tolower((unsigned char)c));
    return out;
}

// A type named exactly, or (for the keyword route) in any case and with or without "_".
std::optional<std::string> TypeNamed(const std::string& name, bool loosely) {
    if (auto t = BackendConfig::PlaceTypeFromName(name))
        return std::string(BackendConfig::PlaceTypeName(*t));
    if (!loosely)
        return std::nullopt;
    // Tries the numbers one by one and skips those without a name. The member's own spelling is
    // returned, not the caller's, because the store compares types exactly.
    for (int n = 0; n <= 1030; ++n) {
        std::string_view member = BackendConfig::PlaceTypeName(PlaceType(n));
        if (!member.empty() && Folded(member) == Folded(name))
            return std::string(member);
    }
    return std::nullopt;
}

// A query's place type (its first argument) and position (the next two); nothing, with the
// refusal to send, when either cannot be read.
struct TypedQuery {
    std::string type;
    Position at;
};

std::optional<TypedQuery> ReadTypedQuery(const std::vector<std::string>& args, bool loosely,
                                         Answer& refusal) {
    // args[0] is read without a size check; Handle has already padded the list to three.
    auto type = TypeNamed(args[0], loosely);
    if (!type) {
        refusal = Error(400, "\"" + args[0] +
                                 (loosely ? "\" names no place type" : "\" is no place type"));
        return std::nullopt;
    }
    std::string why;
    auto at = ReadPosition(args, 1, why);
    if (!at) {
        refusal = Error(400, why);
        return std::nullopt;
    }
    return TypedQuery{*type, *at};
}

} // namespace

// Store passes these straight to PlaceStore::Nearest, which returns nothing for a name outside the
// vocabulary. A misspelt entry would therefore go unnoticed, and its shops would never be found.
const std::vector<std::string>& PlacesService::StoreTypes() {
    static const std::vector<std::string> types = {"Store",
                                                   "ConvenienceStore",
                                                   "GroceryOrSupermarket",
                                                   "DepartmentStore",
                                                   "ShoppingMall",
                                                   "ClothingStore",
                                                   "ElectronicsStore",
                                                   "HardwareStore",
                                                   "book_store",
                                                   "ShoeStore",
                                                   "FurnitureStore",
                                                   "HomeGoodsStore",
                                                   "JewelryStore",
                                                   "LiquorStore",
                                                   "PetStore",
                                                   "BicycleStore",
                                                   "Florist",
                                                   "Bakery",
                                                   "Pharmacy"};
    return types;
}

PlacesService::PlacesService(const PlaceStore& store, const BackendConfig& config,
                             PlacesOptions options, std::vector<std::string>& errors)
    : store(store), options(options) {
    struct Named {
        Kind kind;
        const char* method;
        const char* key;
        const std::string& text;
    } named[] = {
        {Kind::NearBy, "GET", "nearBySearchRoute", config.nearBySearchRoute},
        {Kind::Check, "GET", "checkTypeRoute", config.checkTypeRoute},
        {Kind::Nearest, "GET", "nearestQueryRoute", config.nearestQueryRoute},
        {Kind::Store, "GET", "searchNearestStoreRoute", config.searchNearestStoreRoute},
        {Kind::City, "GET", "getCurCityRoute", config.getCurCityRoute},
        {Kind::Push, "POST", "scheduleRoute", config.scheduleRoute},
        {Kind::Push, "POST", "testPushRoute", config.testPushRoute},
        {Kind::Push, "POST", "registerRoute", config.registerRoute},
    };
    // A bad route text costs only that route: the others are still served. The table order is also
    // the order in which Handle tries them, so if two routes of the same method match a target,
    // the earlier one answers.
    for (const Named& n : named) {
        if (auto t = RouteTemplate::Parse(n.text))
            routes.push_back({n.kind, n.method, std::move(*t)});
        else
            errors.push_back(std::string(n.key) + " \"" + n.text + "\" is no route; not served");
    }
}

Answer PlacesService::Handle(const std::string& method, const std::string& target) const {
    for (const Route& r : routes) {
        if (r.method != method)
            continue;
        auto m = r.route.Matches(target);
        if (!m)
            continue;
        // Padding with empty strings lets the handlers index freely; a coordinate the route does
        // not carry then ends as a 400 saying it is missing.
        m->args.resize(std::max<size_t>(m->args.size(), 3)); // a route may leave some out
        switch (r.kind) {
        case Kind::NearBy:
            return NearBy(m->args);
        case Kind::Check:
            return Check(m->args);
        case Kind::Nearest:
            return NearestOf(m->args);
        case Kind::Store:
            return Store(m->args);
        case Kind::City:
            return CityOf(m->args, m->extraQuery);
        case Kind::Push:
            return {200, json{{"result", true}}.dump()};
        }
    }
    // Reached when no route matches, including a known path asked with the wrong method.
    return Error(404, "no route " + method + " " + target);
}

Answer PlacesService::NearBy(const std::vector<std::string>& args) const {
    Answer refusal;
    auto q = ReadTypedQuery(args, false, refusal);
    if (!q)
        return refusal;
    json results = json::array();
    // Finding nothing is no error on this route: the answer is 200 with an empty array.
    for (const FoundPlace& f :
         store.Nearest(q->type, q->at.lat, q->at.lng, options.nearbyLimit, options.nearbyRadiusM))
        results.push_back(PlaceJson(f.place));
    return {200, json{{"results", results}}.dump()};
}

Answer PlacesService::Check(const std::vector<std::string>& args) const {
    Answer refusal;
    auto q = ReadTypedQuery(args, false, refusal);
    if (!q)
        return refusal;
    // Searches out to nearestMaxM, not just atPlaceRadiusM, so that a place can be named even when
    // the position is not at it. With the default options a place 120 m away gives true, one 400 m
    // away is returned with false, and one 60 km away gives false without a place.
    auto found = store.Nearest(q->type, q->at.lat, q->at.lng, 1, options.nearestMaxM);
    if (found.empty())
        return {200, json{{"result", false}}.dump()};
    return {200, json{{"place", PlaceJson(found[0].place)},
                      {"result", found[0].distanceM <= options.atPlaceRadiusM}}
                     .dump()};
}

Answer PlacesService::NearestOf(const std::vector<std::string>& args) const {
    Answer refusal;
    // The only handler that accepts a loosely written type. The 404 below uses the vocabulary's
    // spelling and whole kilometres, so the default 50000 m reads "within 50 km".
    auto q = ReadTypedQuery(args, true, refusal);
    if (!q)
        return refusal;
    auto found = store.Nearest(q->type, q->at.lat, q->at.lng, 1, options.nearestMaxM);
    if (found.empty())
        return Error(404, "no " + q->type + " within " +
                              std::to_string(int(options.nearestMaxM / 1000)) + " km");
    return {200, json{{"result", PlaceJson(found[0].place)}}.dump()};
}

Answer PlacesService::Store(const std::vector<std::string>& args) const {
    std::string why;
    auto at = ReadPosition(args, 0, why);
    if (!at)
        return Error(400, why);
    std::optional<FoundPlace> best;
    // One nearest search per shop type, keeping the closest result. On equal distances the type
    // listed earlier wins.
    for (const std::string& type : StoreTypes()) {
        auto found = store.Nearest(type, at->lat, at->lng, 1, options.nearestMaxM);
        if (!found.empty() && (!best || found[0].distanceM < best->distanceM))
            best = found[0];
    }
    if (!best)
        return Error(404,
                     "no store within " + std::to_string(int(options.nearestMaxM / 1000)) + " km");
    // The place stands at the top level here, not under "result" as in NearestOf.
    return {200, PlaceJson(best->place).dump()};
}

Answer PlacesService::CityOf(const std::vector<std::string>& args,
                             const std::string& extraQuery) const {
    std::string why;
    auto at = ReadPosition(args, 0, why);
    if (!at)
        return Error(400, why);
    bool english = false;
    size_t start = 0;
    // Walks the members between '&' signs. For "a=1&language=en-US" the first pass sees "a=1", the
    // second "language=en-US", whose value starts with "en", so English is chosen. An empty query
    // makes one pass with an empty member, and of several language members the last decides.
    while (start <= extraQuery.size()) {
        size_t end = extraQuery.find('&', start);
        std::string member = extraQuery.substr(start, end - start);
        if (member.rfind("language=", 0) == 0)
            english = PercentDecode(member.substr(9)).rfind("en", 0) == 0;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    auto city = store.CityAt(at->lat, at->lng);
    std::string name;
    // A city without an English name answers with its local one. Outside every city the name stays
    // empty and the status is still 200.
    if (city)
        name = english && !city->nameEn.empty() ? city->nameEn : city->name;
    return {200, json{{"result", name}}.dump()};
}

} // namespace ghostline::places
