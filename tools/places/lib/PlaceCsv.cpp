/*
 * Loads places and cities from comma-separated text files into a PlaceStore. LoadPlaces and
 * LoadCities each hand ReadRows their required columns and a callback that turns one row into a
 * Place or City. ReadRows splits the lines, matches fields to the header's names and collects the
 * errors. A bad row doesn't stop the load, so the store may already hold other rows when the
 * result is false.
 */
#include "tools/places/lib/PlaceCsv.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <functional>
#include <map>

namespace ghostline::places {

namespace {

// The whole text must be a number: "12.5" gives 12.5, while "12.5km" gives nothing because parsing
// stops before the end. from_chars ignores the locale, so the decimal sign is always a point.
std::optional<double> Number(const std::string& text) {
    double v = 0;
    const char* end = text.data() + text.size();
    auto [at, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || at != end || text.empty())
        return std::nullopt;
    return v;
}

// Reads a file row by row; `row` gets the fields by column name and answers an error or "".
bool ReadRows(const std::string& path, const std::vector<std::string>& required,
              std::vector<std::string>& errors,
              const std::function<std::string(const std::map<std::string, std::string>&)>& row) {
    std::ifstream in(path);
    if (!in) {
        errors.push_back(path + ": cannot be read");
        return false;
    }
    std::vector<std::string> columns;
    std::string line;
    bool ok = true;
    // Skipped lines are counted too, so the number in an error is the line's real place in the
    // file.
    for (int number = 1; std::getline(in, line); ++number) {
        // getline removes only the line feed. A carriage return left behind would become part of
        // the last column's name or value.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A UTF-8 byte order mark would otherwise stick to the first column's name, and a required
        // column there would count as missing.
        if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0)
            line.erase(0, 3);
        if (line.find_first_not_of(" \t") == std::string::npos || line[0] == '#')
            continue;
        std::vector<std::string> fields = PlaceCsv::SplitLine(line);
        // The first line that is neither blank nor a comment is the header. Columns may come in
        // any order, and extra ones are allowed.
        if (columns.empty()) {
            columns = fields;
            for (const std::string& name : required)
                if (std::find(columns.begin(), columns.end(), name) == columns.end()) {
                    errors.push_back(path + ":" + std::to_string(number) + ": the column " + name +
                                     " is missing");
                    return false;
                }
            continue;
        }
        std::map<std::string, std::string> named;
        // A short row leaves its last columns out of the map, and surplus fields are dropped.
        for (size_t i = 0; i < columns.size() && i < fields.size(); ++i)
            named[columns[i]] = fields[i];
        std::string why;
        // The callbacks read required fields with at(), which throws on a missing key, so such
        // rows must stop here. An empty field still counts as present.
        for (const std::string& name : required)
            if (!named.count(name)) {
                why = "the field " + name + " is missing";
                break;
            }
        if (why.empty())
            why = row(named);
        if (!why.empty()) {
            errors.push_back(path + ":" + std::to_string(number) + ": " + why);
            ok = false;
        }
    }
    if (columns.empty()) {
        errors.push_back(path + ": no header line");
        return false;
    }
    return ok;
}

} // namespace

// Commas inside quotes are kept and a doubled quote stands for one: a,"b ""c"", d" gives the two
// fields a and b "c", d.
std::vector<std::string> PlaceCsv::SplitLine(const std::string& line) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    // Trimming comes after the quotes are gone, so spaces at the ends of a quoted field go too.
    for (std::string& f : fields) {
        size_t a = f.find_first_not_of(" \t");
        size_t b = f.find_last_not_of(" \t");
        f = a == std::string::npos ? "" : f.substr(a, b - a + 1);
    }
    return fields;
}

bool PlaceCsv::LoadPlaces(const std::string& path, PlaceStore& store,
                          std::vector<std::string>& errors) {
    return ReadRows(path, {"type", "lat", "lng", "name"}, errors, [&](const auto& f) {
        Place p;
        p.type = f.at("type");
        p.name = f.at("name");
        auto lat = Number(f.at("lat"));
        auto lng = Number(f.at("lng"));
        if (!lat || !lng)
            return std::string("lat and lng must be decimal numbers");
        p.lat = *lat;
        p.lng = *lng;
        // The store's reason for refusing a place becomes the row's error; left empty, the row
        // counts as good.
        std::string why;
        store.AddPlace(p, why);
        return why;
    });
}

bool PlaceCsv::LoadCities(const std::string& path, PlaceStore& store,
                          std::vector<std::string>& errors) {
    return ReadRows(path, {"name", "name_en", "lat", "lng", "radius_km"}, errors,
                    [&](const auto& f) {
                        City c;
                        c.name = f.at("name");
                        c.nameEn = f.at("name_en");
                        auto lat = Number(f.at("lat"));
                        auto lng = Number(f.at("lng"));
                        auto radius = Number(f.at("radius_km"));
                        if (!lat || !lng || !radius)
                            return std::string("lat, lng and radius_km must be decimal numbers");
                        c.lat = *lat;
                        c.lng = *lng;
                        // The file gives kilometres and City holds metres: 2.5 becomes 2500.
                        c.radiusM = *radius * 1000;
                        std::string why;
                        store.AddCity(c, why);
                        return why;
                    });
}

bool PlaceCsv::LoadFolder(const std::string& dir, PlaceStore& store,
                          std::vector<std::string>& errors) {
    // Both files are loaded before the results are combined, so a failure in the first doesn't
    // hide the errors of the second.
    bool places = LoadPlaces(dir + "/" + PlacesFileName, store, errors);
    bool cities = LoadCities(dir + "/" + CitiesFileName, store, errors);
    return places && cities;
}

} // namespace ghostline::places
