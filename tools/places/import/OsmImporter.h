// Reads an OpenStreetMap extract (.osm, .osm.pbf, also compressed .osm.bz2/.osm.gz) into a
// PlaceStore: named nodes and ways whose tags map to place types (a way at the mean of its
// nodes), and place=city/town nodes as cities. Relations (large multipolygons) are not read.
#pragma once

#include "tools/places/lib/PlaceStore.h"

#include <string>
#include <vector>

namespace ghostline::places {

struct OsmTagRule {
    const char* key;
    const char* value; // "*" for any value
    const char* type;  // the place type it gives
};

struct OsmImportStats {
    size_t places = 0;
    size_t cities = 0;
    size_t skippedUnnamed = 0;
};

class OsmImporter {
public:
    // Which tags give which types. A feature gets every type whose rule matches.
    static const std::vector<OsmTagRule>& Rules();
    // The types of a feature's tags (pairs of key and value).
    static std::vector<std::string>
    TypesOf(const std::vector<std::pair<std::string, std::string>>& tags);

    // False (with `error`) when the file cannot be read as an extract.
    static bool Import(const std::string& path, PlaceStore& store, OsmImportStats& stats,
                       std::string& error);
};

} // namespace ghostline::places
