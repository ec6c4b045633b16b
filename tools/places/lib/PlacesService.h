// The answers of ghostline-places: the backend's routes (as the settings name them) over a
// PlaceStore. Kept apart from the HTTP server so that every answer can be read without one.
//
//   nearBySearchRoute        {"results":[place...]}  the type's places within nearbyRadiusM,
//                                                     nearest first, at most nearbyLimit
//   checkTypeRoute           {"place":place,"result":bool}  the nearest place of the type;
//                            result: it lies within atPlaceRadiusM; {"result":false} alone
//                            when no place of the type is within nearestMaxM
//   nearestQueryRoute        {"result":place}  the nearest place the keyword names (a member
//                            name in any case, "hospital" -> Hospital)
//   searchNearestStoreRoute  place  the nearest shop of any kind
//   getCurCityRoute          {"result":"臺北市"}, in English with "&language=en"; "" outside
//                            every city of the table
//   scheduleRoute, testPushRoute, registerRoute (POST)  {"result":true}: nothing is pushed
//
// place = {"lat":..,"lng":..,"name":".."}. A bad query (a missing or unreadable coordinate,
// an unknown type) is answered 400 and a route without a place 404, each with {"error":why}:
// the client reads both as a server error.
#pragma once

#include "services/BackendConfig.h"
#include "tools/places/lib/PlaceStore.h"
#include "tools/places/lib/RouteTemplate.h"

#include <string>
#include <vector>

namespace ghostline::places {

struct PlacesOptions {
    double nearbyRadiusM = 10000;
    size_t nearbyLimit = 20;
    double atPlaceRadiusM = 150;
    double nearestMaxM = 50000;
};

struct Answer {
    int status = 200;
    std::string body; // JSON
};

class PlacesService {
public:
    // Routes that are empty or faulty in `routes` are reported in `errors` and not served.
    PlacesService(const PlaceStore& store, const BackendConfig& routes, PlacesOptions options,
                  std::vector<std::string>& errors);

    Answer Handle(const std::string& method, const std::string& target) const;

    // The shop kinds the nearest-store route searches.
    static const std::vector<std::string>& StoreTypes();

private:
    enum class Kind { NearBy, Check, Nearest, Store, City, Push };
    struct Route {
        Kind kind;
        std::string method;
        RouteTemplate route;
    };

    Answer NearBy(const std::vector<std::string>& args) const;
    Answer Check(const std::vector<std::string>& args) const;
    Answer NearestOf(const std::vector<std::string>& args) const;
    Answer Store(const std::vector<std::string>& args) const;
    Answer CityOf(const std::vector<std::string>& args, const std::string& extraQuery) const;

    const PlaceStore& store;
    PlacesOptions options;
    std::vector<Route> routes;
};

} // namespace ghostline::places
