// The places database of ghostline-places: one SQLite file (or an in-memory database) with the
// places, an R*Tree over their positions and the table of cities. (An R*Tree with the type as
// a third dimension was tried: its boxes grow thin along the type axis and a search then
// visits thousands of times more nodes.)
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace ghostline::places {

struct Place {
    std::string type; // a member name of the place vocabulary ("Library", "book_store")
    std::string name;
    double lat = 0;
    double lng = 0;
};

struct FoundPlace {
    Place place;
    double distanceM = 0;
};

struct City {
    std::string name;   // the local name ("臺北市")
    std::string nameEn; // the English name ("Taipei City"); the local one when empty
    double lat = 0;
    double lng = 0;
    double radiusM = 0; // a position within this distance of the centre is in the city
};

// Great-circle distance in metres.
double DistanceM(double lat1, double lng1, double lat2, double lng2);

class PlaceStore {
public:
    static constexpr const char* FormatName = "ghostline-places";
    static constexpr int FormatVersion = 1;

    ~PlaceStore();
    PlaceStore(PlaceStore&&) noexcept;
    PlaceStore& operator=(PlaceStore&&) noexcept;

    // A new, empty database (":memory:" for one in memory); an existing file is replaced.
    static std::optional<PlaceStore> Create(const std::string& path, std::string& error);
    // An existing database, checked before use: a file that is no SQLite database, one of
    // another format or version, one whose pages or index are damaged is refused with `error`
    // saying which.
    static std::optional<PlaceStore> Open(const std::string& path, std::string& error);

    // False (with `error`) for a type outside the vocabulary or a position off the globe.
    bool AddPlace(const Place& place, std::string& error);
    bool AddCity(const City& city, std::string& error);
    // Groups many additions into one transaction (an import of a million places).
    bool Begin();
    bool Commit();

    // Places of the type, nearest first, at most `limit`, no farther than `maxDistanceM`.
    std::vector<FoundPlace> Nearest(const std::string& type, double lat, double lng, size_t limit,
                                    double maxDistanceM) const;
    // The same answer by reading every row (the measure the index is compared with).
    std::vector<FoundPlace> NearestByScan(const std::string& type, double lat, double lng,
                                          size_t limit, double maxDistanceM) const;
    // The city whose circle holds the position (the one whose centre is nearest relative to
    // its radius when circles overlap).
    std::optional<City> CityAt(double lat, double lng) const;

    size_t PlaceCount() const;
    size_t CityCount() const;

private:
    explicit PlaceStore(sqlite3* db) : db(db) {}
    bool Exec(const char* sql, std::string* error = nullptr) const;
    std::vector<FoundPlace> SearchBox(const std::string& type, double lat, double lng,
                                      double radiusM) const;

    sqlite3* db = nullptr;
};

} // namespace ghostline::places
