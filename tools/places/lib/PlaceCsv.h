// The hand-written place lists: comma-separated text a writer edits to add places.
//
//   places.csv   type,lat,lng,name   (type: a member name of the place vocabulary)
//   cities.csv   name,name_en,lat,lng,radius_km
//
// The first line names the columns; blank lines and lines starting with '#' are skipped; a
// field holding a comma is written in double quotes ("" for a quote inside). Columns after
// the named ones (an address, a source) are kept for the reader and ignored here.
#pragma once

#include "tools/places/lib/PlaceStore.h"

#include <string>
#include <vector>

namespace ghostline::places {

class PlaceCsv {
public:
    static constexpr const char* PlacesFileName = "places.csv";
    static constexpr const char* CitiesFileName = "cities.csv";

    // The fields of one line.
    static std::vector<std::string> SplitLine(const std::string& line);

    // Adds the rows of a file to the store. Every faulty row is reported in `errors` as
    // "file:line: what is wrong" and skipped; false when the file cannot be read or a row was
    // faulty.
    static bool LoadPlaces(const std::string& path, PlaceStore& store,
                           std::vector<std::string>& errors);
    static bool LoadCities(const std::string& path, PlaceStore& store,
                           std::vector<std::string>& errors);
    // places.csv and cities.csv of a folder.
    static bool LoadFolder(const std::string& dir, PlaceStore& store,
                           std::vector<std::string>& errors);
};

} // namespace ghostline::places
