/*
 * Reads an OpenStreetMap file in one pass and fills a place store with named places and cities.
 * Import sends every node and way first through libosmium's location handler and then through
 * PlaceHandler, so a way's nodes already carry coordinates when its centre is computed. That needs
 * a file with nodes ahead of the ways that use them. PlaceHandler reduces each tagged object to
 * one point and asks TypesOf, which compares the tags with the Rules table, under which types to
 * store it. Cities come from nodes alone.
 */
#include "tools/places/import/OsmImporter.h"

#include <osmium/handler.hpp>
#include <osmium/handler/node_locations_for_ways.hpp>
#include <osmium/index/map/flex_mem.hpp>
#include <osmium/io/any_input.hpp>
#include <osmium/visitor.hpp>

#include <algorithm>
#include <cstring>

namespace ghostline::places {

namespace {

using Tags = std::vector<std::pair<std::string, std::string>>;

// Copies keys and values into strings of its own, because libosmium's tags point into a read
// buffer. It also lets TypesOf work on plain pairs, with no osmium object needed.
Tags TagsOf(const osmium::TagList& list) {
    Tags tags;
    for (const osmium::Tag& t : list)
        tags.emplace_back(t.key(), t.value());
    return tags;
}

// Returns the first value under the key, compared exactly and with case. The pointer belongs to
// tags and dies with it. An absent key gives null, while a present but empty value gives "", so
// callers that need text test for both.
const char* Tag(const Tags& tags, const char* key) {
    for (const auto& [k, v] : tags)
        if (k == key)
            return v.c_str();
    return nullptr;
}

// Called by osmium::apply for each object according to its kind. It only borrows the store and the
// counters, which must outlive it.
class PlaceHandler : public osmium::handler::Handler {
public:
    PlaceHandler(PlaceStore& store, OsmImportStats& stats) : store(store), stats(stats) {}

    void node(const osmium::Node& node) {
        // Untagged nodes usually serve only as points of ways. Skipping them loses nothing, as the
        // location handler has recorded them by then.
        if (node.tags().empty() || !node.location().valid())
            return;
        Tags tags = TagsOf(node.tags());
        double lat = node.location().lat(), lng = node.location().lon();
        AddCity(tags, lat, lng);
        Add(tags, lat, lng);
    }

    // Uses the plain average of the nodes, so a side drawn with many nodes pulls the point towards
    // itself.
    void way(const osmium::Way& way) {
        if (way.tags().empty())
            return;
        Tags tags = TagsOf(way.tags());
        // The mean of the outline's nodes (the closing node once).
        const osmium::WayNodeList& nodes = way.nodes();
        size_t n = nodes.size();
        // A closed way lists its first node again at the end. For a square with latitudes 0, 0, 2,
        // 2 and again 0, the mean is 1; counting the repeat would give 0.8.
        if (n > 1 && way.is_closed())
            --n;
        double lat = 0, lng = 0;
        size_t used = 0;
        for (size_t i = 0; i < n; ++i) {
            // Nodes without a known location are left out of the sum and of the divisor alike,
            // which is why used is counted apart from n.
            if (!nodes[i].location().valid())
                continue;
            lat += nodes[i].location().lat();
            lng += nodes[i].location().lon();
            ++used;
        }
        // With no located node at all the way is dropped, which also avoids dividing by zero.
        if (used)
            Add(tags, lat / double(used), lng / double(used));
    }

private:
    // Stores one entry per type, so a mosque goes in as PlaceOfWorship and again as Mosque, and
    // places counts both. Types are checked before the name, so skippedUnnamed counts only objects
    // that would otherwise have been stored, once each.
    void Add(const Tags& tags, double lat, double lng) {
        std::vector<std::string> types = OsmImporter::TypesOf(tags);
        if (types.empty())
            return;
        const char* name = Tag(tags, "name");
        if (!name || !*name) {
            ++stats.skippedUnnamed;
            return;
        }
        // The store's reason for a refusal is not passed on; a refused entry is merely left out of
        // the count.
        std::string why;
        for (const std::string& type : types)
            if (store.AddPlace({type, name, lat, lng}, why))
                ++stats.places;
    }

    // Accepts only place=city, with a radius of 10 km, and place=town, with 4 km; villages,
    // suburbs and the rest get 0 and are ignored. A missing English name is stored as an empty
    // string.
    void AddCity(const Tags& tags, double lat, double lng) {
        const char* place = Tag(tags, "place");
        const char* name = Tag(tags, "name");
        if (!place || !name || !*name)
            return;
        double radiusKm = std::strcmp(place, "city") == 0   ? 10
                          : std::strcmp(place, "town") == 0 ? 4
                                                            : 0;
        if (radiusKm == 0)
            return;
        const char* english = Tag(tags, "name:en");
        std::string why;
        // The store takes metres: 10 km is passed as 10000.
        if (store.AddCity({name, english ? english : "", lat, lng, radiusKm * 1000}, why))
            ++stats.cities;
    }

    PlaceStore& store;
    OsmImportStats& stats;
};

} // namespace

// Built on first use and then shared, so the reference stays valid. The order of the rows is the
// order of the types TypesOf returns, and several rows may lead to the same type. The value "*"
// accepts any value of its key.
const std::vector<OsmTagRule>& OsmImporter::Rules() {
    static const std::vector<OsmTagRule> rules = {
        {"amenity", "school", "School"},
        {"amenity", "library", "Library"},
        {"shop", "books", "book_store"},
        {"amenity", "hospital", "Hospital"},
        {"healthcare", "hospital", "Hospital"},
        {"amenity", "university", "University"},
        {"amenity", "college", "University"},
        {"amenity", "cafe", "Cafe"},
        {"amenity", "restaurant", "Restaurant"},
        {"amenity", "fast_food", "MealTakeaway"},
        {"amenity", "bar", "Bar"},
        {"amenity", "pub", "Bar"},
        {"amenity", "nightclub", "NightClub"},
        {"amenity", "pharmacy", "Pharmacy"},
        {"amenity", "clinic", "Doctor"},
        {"amenity", "doctors", "Doctor"},
        {"amenity", "dentist", "Dentist"},
        {"amenity", "veterinary", "VeterinaryCare"},
        {"amenity", "police", "Police"},
        {"amenity", "fire_station", "FireStation"},
        {"amenity", "post_office", "PostOffice"},
        {"amenity", "bank", "Bank"},
        {"amenity", "atm", "Atm"},
        {"amenity", "townhall", "CityHall"},
        {"amenity", "courthouse", "Courthouse"},
        {"amenity", "embassy", "Embassy"},
        {"office", "diplomatic", "Embassy"},
        {"amenity", "cinema", "MovieTheater"},
        {"amenity", "fuel", "GasStation"},
        {"amenity", "parking", "Parking"},
        {"amenity", "bus_station", "BusStation"},
        {"amenity", "taxi", "TaxiStand"},
        {"amenity", "car_rental", "CarRental"},
        {"amenity", "car_wash", "CarWash"},
        {"amenity", "casino", "Casino"},
        {"amenity", "grave_yard", "Cemetery"},
        {"landuse", "cemetery", "Cemetery"},
        {"amenity", "place_of_worship", "PlaceOfWorship"},
        {"religion", "christian", "Church"},
        {"religion", "muslim", "Mosque"},
        {"religion", "hindu", "HinduTemple"},
        {"religion", "jewish", "Synagogue"},
        {"railway", "station", "TrainStation"},
        {"station", "subway", "SubwayStation"},
        {"public_transport", "station", "TransitStation"},
        {"aeroway", "aerodrome", "Airport"},
        {"leisure", "park", "Park"},
        {"leisure", "stadium", "Stadium"},
        {"leisure", "fitness_centre", "Gym"},
        {"leisure", "bowling_alley", "BowlingAlley"},
        {"leisure", "amusement_arcade", "AmusementPark"},
        {"tourism", "theme_park", "AmusementPark"},
        {"tourism", "museum", "Museum"},
        {"tourism", "gallery", "ArtGallery"},
        {"tourism", "zoo", "Zoo"},
        {"tourism", "aquarium", "Aquarium"},
        {"tourism", "hotel", "Lodging"},
        {"tourism", "hostel", "Lodging"},
        {"tourism", "camp_site", "Campground"},
        {"shop", "supermarket", "GroceryOrSupermarket"},
        {"shop", "convenience", "ConvenienceStore"},
        {"shop", "department_store", "DepartmentStore"},
        {"shop", "mall", "ShoppingMall"},
        {"shop", "clothes", "ClothingStore"},
        {"shop", "shoes", "ShoeStore"},
        {"shop", "electronics", "ElectronicsStore"},
        {"shop", "hardware", "HardwareStore"},
        {"shop", "doityourself", "HardwareStore"},
        {"shop", "furniture", "FurnitureStore"},
        {"shop", "jewelry", "JewelryStore"},
        {"shop", "alcohol", "LiquorStore"},
        {"shop", "pet", "PetStore"},
        {"shop", "bicycle", "BicycleStore"},
        {"shop", "florist", "Florist"},
        {"shop", "bakery", "Bakery"},
        {"shop", "hairdresser", "HairCare"},
        {"shop", "beauty", "BeautySalon"},
        {"shop", "car", "CarDealer"},
        {"shop", "car_repair", "CarRepair"},
        {"shop", "laundry", "Laundry"},
        {"shop", "*", "Store"},
    };
    return rules;
}

// Walks the whole table instead of stopping at the first hit, so one object can get several types:
// shop=bakery gives Bakery and then Store. An empty result means the object is no place the game
// knows.
std::vector<std::string> OsmImporter::TypesOf(const Tags& tags) {
    std::vector<std::string> types;
    for (const OsmTagRule& rule : Rules()) {
        const char* value = Tag(tags, rule.key);
        // Values are compared whole, so a list such as "bar;cafe" matches neither row.
        if (!value || (std::strcmp(rule.value, "*") != 0 && std::strcmp(rule.value, value) != 0))
            continue;
        // A religion alone is no place: only with a place of worship.
        if (std::strcmp(rule.key, "religion") == 0 &&
            !(Tag(tags, "amenity") && std::strcmp(Tag(tags, "amenity"), "place_of_worship") == 0))
            continue;
        // Keeps each type once. An object with both amenity=hospital and healthcare=hospital
        // matches two rows, and without this check Add would store it twice.
        if (std::find(types.begin(), types.end(), rule.type) == types.end())
            types.push_back(rule.type);
    }
    return types;
}

// Adds to the counts already in stats without resetting them, and sets error only when it returns
// false.
bool OsmImporter::Import(const std::string& path, PlaceStore& store, OsmImportStats& stats,
                         std::string& error) {
    try {
        using Index =
            osmium::index::map::FlexMem<osmium::unsigned_object_id_type, osmium::Location>;
        // Keeps node locations in memory. It is declared before the handler that refers to it, so
        // it is destroyed after it.
        Index index;
        osmium::handler::NodeLocationsForWays<Index> locations(index);
        locations.ignore_errors(); // ways whose nodes are outside the extract keep the rest
        PlaceHandler handler(store, stats);
        // Relations are not read, so a place mapped only as a multipolygon relation is not
        // imported.
        osmium::io::Reader reader(path,
                                  osmium::osm_entity_bits::node | osmium::osm_entity_bits::way);
        store.Begin();
        // The order of the handlers matters: locations must see each object first, or PlaceHandler
        // would find ways whose nodes have no coordinates.
        osmium::apply(reader, locations, handler);
        // Closing explicitly lets a late read error surface as an exception here; the reader's
        // destructor would swallow it.
        reader.close();
        store.Commit();
        return true;
    } catch (const std::exception& e) {
        // Entries added before the failure are committed too, so a false result does not mean that
        // the store is unchanged.
        store.Commit();
        error = path + ": " + e.what();
        return false;
    }
}

} // namespace ghostline::places
