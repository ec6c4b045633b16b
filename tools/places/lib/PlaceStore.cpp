/*
 * Keeps places and cities in one SQLite database and answers which places lie nearest a position
 * and which city holds it. Create builds the tables and the format mark that Open later demands;
 * both hand the raw connection to a PlaceStore, which closes it. AddPlace writes each place twice
 * under one id, as a row in places and as a point in the R*Tree places_index. Nearest reads that
 * pair through SearchBox with growing boxes, while NearestByScan reads the table alone. DistanceM
 * makes the final decision in all the searches, the index only narrows the candidates.
 */
#include "tools/places/lib/PlaceStore.h"

#include "services/BackendConfig.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace ghostline::places {

namespace {

constexpr double kEarthRadiusM = 6371008.8;
constexpr double kPi = 3.14159265358979323846;
// Length of one degree along a meridian, about 111195 m; SearchBox turns a radius into degrees
// with it.
constexpr double kMetresPerDegree = kEarthRadiusM * kPi / 180;

// A prepared statement that finalizes itself.
class Statement {
public:
    // When the SQL cannot be compiled, stmt stays null. The bool operator tells that, Step then
    // returns false because SQLite refuses a null statement, and finalizing null does nothing.
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return stmt != nullptr; }
    sqlite3_stmt* get() const { return stmt; }
    bool Step() { return sqlite3_step(stmt) == SQLITE_ROW; }
    void Bind(int i, double v) { sqlite3_bind_double(stmt, i, v); }
    void Bind(int i, int v) { sqlite3_bind_int(stmt, i, v); }
    // SQLITE_TRANSIENT makes SQLite copy the text at once, so a caller may bind a temporary, as
    // Create does with the format name and version.
    void Bind(int i, const std::string& v) {
        sqlite3_bind_text(stmt, i, v.c_str(), int(v.size()), SQLITE_TRANSIENT);
    }
    // SQLite's pointer holds only until the next step or the finalize, hence the copy. An SQL
    // NULL, or no current row, reads as an empty string.
    std::string Text(int col) const {
        const unsigned char* t = sqlite3_column_text(stmt, col);
        return t ? reinterpret_cast<const char*>(t) : "";
    }
    double Real(int col) const { return sqlite3_column_double(stmt, col); }
    int64_t Int(int col) const { return sqlite3_column_int64(stmt, col); }

private:
    sqlite3_stmt* stmt = nullptr;
};

std::optional<int> TypeNumber(const std::string& type) {
    auto t = BackendConfig::PlaceTypeFromName(type);
    if (!t)
        return std::nullopt;
    return int(*t);
}

// Both edges count as on the globe, so 90 and -180 pass. NaN and infinities are refused here,
// before they can reach the index or the distance formula.
bool OnGlobe(double lat, double lng) {
    return std::isfinite(lat) && std::isfinite(lng) && lat >= -90 && lat <= 90 && lng >= -180 &&
           lng <= 180;
}

// A row of places_index has the id of its places row, and AddPlace fills its columns by position,
// so their order here must stay in step with that INSERT. There is no IF NOT EXISTS: running this
// on a database that already has these tables fails.
const char* kSchema = R"(
CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE places(id INTEGER PRIMARY KEY, type TEXT NOT NULL, name TEXT NOT NULL,
                    lat REAL NOT NULL, lng REAL NOT NULL);
CREATE VIRTUAL TABLE places_index USING rtree(id, minLat, maxLat, minLng, maxLng);
CREATE TABLE cities(id INTEGER PRIMARY KEY, name TEXT NOT NULL, name_en TEXT NOT NULL,
                    lat REAL NOT NULL, lng REAL NOT NULL, radius_m REAL NOT NULL);
)";

// The sort is stable, so places at equal distance keep the order in which they were read.
void SortAndCut(std::vector<FoundPlace>& found, size_t limit) {
    std::stable_sort(found.begin(), found.end(), [](const FoundPlace& a, const FoundPlace& b) {
        return a.distanceM < b.distanceM;
    });
    if (found.size() > limit)
        found.resize(limit);
}

} // namespace

// Haversine formula. One degree of latitude on the same meridian gives about 111195 m. The
// antimeridian needs no special case: from 179.9 to -179.9 on the equator dLng is -359.8 degrees,
// whose squared half-angle sine equals that of 0.2 degrees. The min guards asin against a rounded
// value just above 1, which would give NaN for opposite points.
double DistanceM(double lat1, double lng1, double lat2, double lng2) {
    const double r = kPi / 180;
    double dLat = (lat2 - lat1) * r;
    double dLng = (lng2 - lng1) * r;
    double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
               std::cos(lat1 * r) * std::cos(lat2 * r) * std::sin(dLng / 2) * std::sin(dLng / 2);
    return 2 * kEarthRadiusM * std::asin(std::min(1.0, std::sqrt(a)));
}

PlaceStore::~PlaceStore() {
    if (db)
        sqlite3_close(db);
}

// Clearing the source's handle leaves one owner, so the connection is closed once.
PlaceStore::PlaceStore(PlaceStore&& other) noexcept : db(other.db) {
    other.db = nullptr;
}

PlaceStore& PlaceStore::operator=(PlaceStore&& other) noexcept {
    if (this != &other) {
        if (db)
            sqlite3_close(db);
        db = other.db;
        other.db = nullptr;
    }
    return *this;
}

bool PlaceStore::Exec(const char* sql, std::string* error) const {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    if (error)
        *error = message ? message : sqlite3_errmsg(db);
    // The message was allocated by SQLite and must be freed by it, after the copy above; null is
    // accepted.
    sqlite3_free(message);
    return false;
}

std::optional<PlaceStore> PlaceStore::Create(const std::string& path, std::string& error) {
    // A failed removal is not reported here. If the old database is still in place, its tables
    // make the schema step below fail, and that error is returned.
    if (path != ":memory:") {
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        // SQLite usually hands out a connection even when opening fails. Its message has to be
        // read before the close, and the close is needed on this path too because no PlaceStore
        // owns it yet.
        error = path + ": " + (raw ? sqlite3_errmsg(raw) : "cannot be created");
        sqlite3_close(raw);
        return std::nullopt;
    }
    // From here the store owns raw, so the returns below need no close. Statements are declared
    // after it and thus finalized before it; sqlite3_close refuses a connection with statements
    // still open.
    PlaceStore store(raw);
    std::string why;
    if (!store.Exec(kSchema, &why)) {
        error = path + ": " + why;
        return std::nullopt;
    }
    // These two rows are what Open compares with FormatName and FormatVersion.
    Statement meta(raw, "INSERT INTO meta(key, value) VALUES ('format', ?1), ('version', ?2)");
    meta.Bind(1, std::string(FormatName));
    meta.Bind(2, std::to_string(FormatVersion));
    sqlite3_step(meta.get());
    return store;
}

std::optional<PlaceStore> PlaceStore::Open(const std::string& path, std::string& error) {
    // SQLite's in-memory name is normally no file, so such a database can be made by Create but
    // not reopened here.
    if (!std::filesystem::is_regular_file(path)) {
        error = path + ": no such database";
        return std::nullopt;
    }
    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        error = path + ": " + (raw ? sqlite3_errmsg(raw) : "cannot be opened");
        sqlite3_close(raw);
        return std::nullopt;
    }
    PlaceStore store(raw);
    auto fail = [&](const std::string& why) {
        error = path + ": " + why;
        return std::nullopt;
    };
    {
        // The first read: a file of another kind fails here, a damaged one here or below.
        Statement schema(raw, "SELECT count(*) FROM sqlite_schema");
        if (!schema || !schema.Step())
            return fail(std::string(sqlite3_errcode(raw) == SQLITE_NOTADB
                                        ? "not a places database ("
                                        : "damaged (") +
                        sqlite3_errmsg(raw) + ")");
    }
    {
        Statement check(raw, "PRAGMA quick_check");
        std::string first = check && check.Step() ? check.Text(0) : sqlite3_errmsg(raw);
        if (first != "ok")
            return fail("damaged: " + first);
    }
    {
        Statement format(raw, "SELECT value FROM meta WHERE key = 'format'");
        // A SQLite database without a meta table fails at preparing the statement and gets the
        // same answer as one with a different mark.
        if (!format || !format.Step() || format.Text(0) != FormatName)
            return fail("not a places database (no format mark)");
        Statement version(raw, "SELECT value FROM meta WHERE key = 'version'");
        // Older and newer versions are refused alike; the two are compared as text.
        if (!version.Step() || version.Text(0) != std::to_string(FormatVersion))
            return fail("places database of version " + (version ? version.Text(0) : "?") +
                        ", this program reads version " + std::to_string(FormatVersion));
    }
    {
        // rtreecheck looks at the inner structure of the tree only. The count below compares it
        // with places, since SearchBox would never find a place that has no index entry.
        Statement check(raw, "SELECT rtreecheck('places_index')");
        std::string result = check && check.Step() ? check.Text(0) : sqlite3_errmsg(raw);
        if (result != "ok")
            return fail("damaged index: " + result);
        Statement counts(raw, "SELECT (SELECT count(*) FROM places), "
                              "(SELECT count(*) FROM places_index)");
        if (!counts.Step() || counts.Int(0) != counts.Int(1))
            return fail("damaged index: it does not hold every place");
    }
    return store;
}

// Outside a transaction SQLite commits each INSERT by itself, which is slow for a large import.
bool PlaceStore::Begin() {
    return Exec("BEGIN");
}

bool PlaceStore::Commit() {
    return Exec("COMMIT");
}

bool PlaceStore::AddPlace(const Place& place, std::string& error) {
    if (!TypeNumber(place.type)) {
        error = "\"" + place.type + "\" is no place type";
        return false;
    }
    if (!OnGlobe(place.lat, place.lng)) {
        error = "the position " + std::to_string(place.lat) + "," + std::to_string(place.lng) +
                " is off the globe";
        return false;
    }
    Statement row(db, "INSERT INTO places(type, name, lat, lng) VALUES (?1, ?2, ?3, ?4)");
    row.Bind(1, place.type);
    row.Bind(2, place.name);
    row.Bind(3, place.lat);
    row.Bind(4, place.lng);
    if (sqlite3_step(row.get()) != SQLITE_DONE) {
        error = sqlite3_errmsg(db);
        return false;
    }
    // A point is stored as a box of no size, so ?2 and ?3 each serve as both minimum and maximum.
    // The id must be taken straight after the places insert, as SearchBox joins the two tables on
    // it.
    Statement index(db, "INSERT INTO places_index VALUES (?1, ?2, ?2, ?3, ?3)");
    sqlite3_bind_int64(index.get(), 1, sqlite3_last_insert_rowid(db));
    index.Bind(2, place.lat);
    index.Bind(3, place.lng);
    if (sqlite3_step(index.get()) != SQLITE_DONE) {
        error = sqlite3_errmsg(db);
        return false;
    }
    return true;
}

bool PlaceStore::AddCity(const City& city, std::string& error) {
    // Written as a negation so that a NaN radius is refused too. CityAt divides by the radius and
    // relies on it being above 0.
    if (!OnGlobe(city.lat, city.lng) || !(city.radiusM > 0)) {
        error = "the city " + city.name + " needs a position on the globe and a radius above 0";
        return false;
    }
    Statement row(db, "INSERT INTO cities(name, name_en, lat, lng, radius_m) "
                      "VALUES (?1, ?2, ?3, ?4, ?5)");
    row.Bind(1, city.name);
    row.Bind(2, city.nameEn);
    row.Bind(3, city.lat);
    row.Bind(4, city.lng);
    row.Bind(5, city.radiusM);
    if (sqlite3_step(row.get()) != SQLITE_DONE) {
        error = sqlite3_errmsg(db);
        return false;
    }
    return true;
}

std::vector<FoundPlace> PlaceStore::SearchBox(const std::string& type, double lat, double lng,
                                              double radiusM) const {
    // Degrees of longitude shrink with the cosine of the latitude: 250 m at latitude 60 is about
    // 0.00225 degrees north-south but 0.0045 east-west. The lower bound of 0.01 keeps the divisor
    // from nearing zero at a pole.
    double dLat = radiusM / kMetresPerDegree;
    double cosLat = std::max(0.01, std::cos(lat * kPi / 180));
    double dLng = radiusM / (kMetresPerDegree * cosLat);
    double minLng = lng - dLng, maxLng = lng + dLng;
    if (minLng < -180 || maxLng > 180 || lat + dLat > 90 || lat - dLat < -90) {
        // Across the antimeridian or over a pole: every longitude.
        minLng = -180;
        maxLng = 180;
    }
    // In SQLite, CROSS JOIN fixes the join order: the index is searched first and places is then
    // looked up by id. The R*Tree keeps 32-bit floats rounded outwards, so the exact coordinates
    // are read from places.
    Statement q(db, "SELECT p.type, p.name, p.lat, p.lng FROM places_index i "
                    "CROSS JOIN places p ON p.id = i.id "
                    "WHERE i.maxLat >= ?1 AND i.minLat <= ?2 AND i.maxLng >= ?3 "
                    "AND i.minLng <= ?4 AND p.type = ?5");
    q.Bind(1, lat - dLat);
    q.Bind(2, lat + dLat);
    q.Bind(3, minLng);
    q.Bind(4, maxLng);
    q.Bind(5, type);
    std::vector<FoundPlace> found;
    while (q.Step()) {
        FoundPlace f{{q.Text(0), q.Text(1), q.Real(2), q.Real(3)}, 0};
        f.distanceM = DistanceM(lat, lng, f.place.lat, f.place.lng);
        // The box reaches beyond the circle at its corners; those places are dropped here. Nearest
        // depends on this, because it counts the results as lying within the radius.
        if (f.distanceM <= radiusM)
            found.push_back(std::move(f));
    }
    return found;
}

std::vector<FoundPlace> PlaceStore::Nearest(const std::string& type, double lat, double lng,
                                            size_t limit, double maxDistanceM) const {
    if (!TypeNumber(type) || !OnGlobe(lat, lng) || limit == 0)
        return {};
    // Widen a box around the position until it holds enough places within its circle: every
    // place nearer than the circle's radius is then among them.
    for (double radius = std::min(250.0, maxDistanceM);; radius *= 4) {
        radius = std::min(radius, maxDistanceM);
        std::vector<FoundPlace> found = SearchBox(type, lat, lng, radius);
        // Half the earth's circumference, about 20015 km, is the farthest two points can be apart.
        // That bound ends the loop even for an infinite maxDistanceM.
        if (found.size() >= limit || radius >= maxDistanceM || radius >= kEarthRadiusM * kPi) {
            SortAndCut(found, limit);
            return found;
        }
    }
}

std::vector<FoundPlace> PlaceStore::NearestByScan(const std::string& type, double lat, double lng,
                                                  size_t limit, double maxDistanceM) const {
    Statement q(db, "SELECT type, name, lat, lng FROM places");
    std::vector<FoundPlace> found;
    while (q.Step()) {
        // The type is compared here and not in the SQL, so every row is really read and neither
        // the index nor SearchBox's box has a part in the answer.
        if (q.Text(0) != type)
            continue;
        FoundPlace f{{q.Text(0), q.Text(1), q.Real(2), q.Real(3)}, 0};
        f.distanceM = DistanceM(lat, lng, f.place.lat, f.place.lng);
        if (f.distanceM <= maxDistanceM)
            found.push_back(std::move(f));
    }
    SortAndCut(found, limit);
    return found;
}

std::optional<City> PlaceStore::CityAt(double lat, double lng) const {
    if (!OnGlobe(lat, lng))
        return std::nullopt;
    Statement q(db, "SELECT name, name_en, lat, lng, radius_m FROM cities");
    std::optional<City> best;
    double bestShare = 0;
    while (q.Step()) {
        City c{q.Text(0), q.Text(1), q.Real(2), q.Real(3), q.Real(4)};
        // Distance as a share of the radius: 0 at the centre, 1 on the edge, which still counts as
        // inside. A position 8 km from a city of radius 10 km (0.8) and 12 km from one of radius
        // 30 km (0.4) belongs to the second. On equal shares the city read first stays.
        double share = DistanceM(lat, lng, c.lat, c.lng) / c.radiusM;
        if (share <= 1 && (!best || share < bestShare)) {
            best = c;
            bestShare = share;
        }
    }
    return best;
}

size_t PlaceStore::PlaceCount() const {
    Statement q(db, "SELECT count(*) FROM places");
    // A failed query also counts as 0.
    return q.Step() ? size_t(q.Int(0)) : 0;
}

size_t PlaceStore::CityCount() const {
    Statement q(db, "SELECT count(*) FROM cities");
    return q.Step() ? size_t(q.Int(0)) : 0;
}

} // namespace ghostline::places
