// The places database: damage found at start, the R*Tree search against a scan of the same
// rows, the hand-written lists and the OpenStreetMap importer.
#include "tools/places/lib/PlaceStore.h"
#include "tools/places/import/OsmImporter.h"
#include "tools/places/lib/PlaceCsv.h"

#include <gtest/gtest.h>
#include <osmium/builder/attr.hpp>
#include <osmium/io/pbf_output.hpp>
#include <osmium/io/writer.hpp>
#include <osmium/memory/buffer.hpp>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

using namespace ghostline::places;

namespace {

// The importer tests read small.osm from this folder, and ask it for missing.osm to see how an
// absent file is reported.
const std::string kFixtures = std::string(GHOSTLINE_TEST_DIR) + "/fixtures";

// The process id in the name keeps test processes that run at the same time off each other's
// files. Within one process the same name gives the same path, so each test removes its file when
// it is done.
std::string TempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() /
            ("ghostline_places_" + std::to_string(::getpid()) + "_" + name))
        .string();
}

// Runs statements on a database file directly through SQLite, past PlaceStore, so a case can put
// the file in a state of its own choosing. sqlite3_open creates a file that does not exist, which
// the case of another SQLite file relies on. The ASSERT returns from this helper only, not from
// the test that called it.
void Sql(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &message), SQLITE_OK)
        << (message ? message : "");
    // SQLite allocates the message, so it has to be released with sqlite3_free, which accepts the
    // null left after a success.
    sqlite3_free(message);
    sqlite3_close(db);
}

// Writes a good database of 300 schools on one meridian, 0.001 degree apart, from latitude 25 to
// 25.299. The store is local, so it is gone before the caller damages the file.
void MakeSound(const std::string& path) {
    std::string error;
    auto store = PlaceStore::Create(path, error);
    ASSERT_TRUE(store) << error;
    store->Begin();
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(
            store->AddPlace({"School", "S" + std::to_string(i), 25 + i * 1e-3, 121.5}, error));
    store->Commit();
}

} // namespace

// Each case builds a sound database afresh, applies one kind of damage and opens it. The sound
// case, with a null reason, is the control: it shows that the refusals come from the damage and
// not from the way the file was made.
TEST(PlaceStore, ADamagedDatabaseIsRefusedAtStartWithTheReason) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> damage;
        const char* reason; // part of the message
    } cases[] = {
        {"sound", [](const std::string&) {}, nullptr},
        {"missing", [](const std::string& p) { std::filesystem::remove(p); }, "no such database"},
        {"not SQLite",
         [](const std::string& p) { std::ofstream(p, std::ios::trunc) << "just some text\n"; },
         "not a places database"},
        {"another SQLite file",
         [](const std::string& p) {
             // The sound file has to go first: the new one is then a valid SQLite database that
             // holds only a notes table.
             std::filesystem::remove(p);
             Sql(p, "CREATE TABLE notes(text TEXT)");
         },
         "not a places database"},
        {"a later version",
         [](const std::string& p) { Sql(p, "UPDATE meta SET value = '9' WHERE key = 'version'"); },
         "places database of version 9"},
        {"index without a place's row",
         [](const std::string& p) { Sql(p, "DELETE FROM places_index WHERE id = 7"); },
         "damaged index"},
        {"page headers overwritten",
         [](const std::string& p) {
             // Opening for both reading and writing keeps the contents, where writing alone would
             // empty the file.
             std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
             const std::string junk(12, '\x5a');
             // Steps by 4096 bytes, SQLite's default page size, and starts at the second page so
             // that the file header in the first stays readable. A file of 12288 bytes would be
             // hit at 4096 and 8192.
             for (uintmax_t at = 4096; at < std::filesystem::file_size(p); at += 4096) {
                 f.seekp(std::streamoff(at));
                 f.write(junk.data(), std::streamsize(junk.size()));
             }
         },
         "damaged"},
        {"cut short",
         [](const std::string& p) {
             // The start of the file, with SQLite's header, survives, but the pages in the second
             // half are gone.
             std::filesystem::resize_file(p, std::filesystem::file_size(p) / 2);
         },
         "damaged"},
    };
    for (const Case& c : cases) {
        std::string path = TempPath("damage.db");
        MakeSound(path);
        c.damage(path);
        std::string error;
        auto store = PlaceStore::Open(path, error);
        if (!c.reason) {
            ASSERT_TRUE(store) << error;
            EXPECT_EQ(store->PlaceCount(), 300u);
        } else {
            EXPECT_FALSE(store) << c.name;
            EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
            // With a start position of 0, rfind can match only at the beginning, so this checks
            // that the path is a prefix of the message.
            EXPECT_EQ(error.rfind(path, 0), 0u) << error; // the message names the file
        }
        // Clears the path for the next case, which uses the same name. Where the damage already
        // removed the file, this does nothing.
        std::filesystem::remove(path);
    }
}

// NearestByScan serves as the reference: for each query and type, Nearest must return as many rows
// at the same distances.
TEST(PlaceStore, TheIndexFindsWhatAScanOfEveryRowFinds) {
    std::string error;
    auto store = PlaceStore::Create(":memory:", error);
    ASSERT_TRUE(store);
    // The fixed seed repeats the same rows from run to run, so a mismatch can be reproduced.
    std::mt19937 random(21);
    std::uniform_real_distribution<double> lat(-89.9, 89.9), lng(-180, 180), near(-0.05, 0.05);
    const char* types[] = {"School", "Library", "Hospital"};
    store->Begin();
    for (int i = 0; i < 3000; ++i) {
        // Half spread over the globe, half crowded round Taipei and the antimeridian.
        double a = i % 2 ? lat(random) : (i % 4 ? 25 : -16) + near(random);
        // Odd i goes anywhere, i = 2 lands near 25, 121.5 and i = 4 near -16, 179.94. The last
        // group spans longitudes 179.89 to 179.99, just short of the antimeridian.
        double b = i % 2 ? lng(random) : (i % 4 ? 121.5 : 179.94) + near(random);
        ASSERT_TRUE(store->AddPlace({types[i % 3], std::to_string(i), a, b}, error)) << error;
    }
    store->Commit();
    // The queries aim at the edges of the search. The one at -179.99 has its neighbours across the
    // antimeridian: 179.94 is only 0.07 degree away, about 7.5 km at that latitude and within the
    // 20 km allowed. The one at 89.95 sits by the pole, where meridians converge. 2e7 m reaches
    // almost halfway round the globe, while 1e3 m with a limit of 50 lets the radius cut the list
    // rather than the limit.
    struct Query {
        double lat, lng;
        size_t limit;
        double maxM;
    } queries[] = {{25, 121.5, 1, 5e4},    {25.01, 121.49, 20, 1e4}, {-16, 179.99, 5, 2e4},
                   {-16, -179.99, 5, 2e4}, {89.95, 0, 3, 2e7},       {0, 0, 1, 2e7},
                   {25, 121.5, 50, 1e3},   {-60, 10, 2, 1e5}};
    for (const Query& q : queries)
        for (const char* type : types) {
            auto indexed = store->Nearest(type, q.lat, q.lng, q.limit, q.maxM);
            auto scanned = store->NearestByScan(type, q.lat, q.lng, q.limit, q.maxM);
            // Equal sizes are asserted first, since the loop below indexes both lists. Distances
            // are compared rather than names, so two rows at equal distance may come in either
            // order.
            ASSERT_EQ(indexed.size(), scanned.size()) << q.lat << "," << q.lng << " " << type;
            for (size_t i = 0; i < indexed.size(); ++i)
                EXPECT_DOUBLE_EQ(indexed[i].distanceM, scanned[i].distanceM);
        }
    // A type without rows gives an empty list, even within 10,000 km.
    EXPECT_TRUE(store->Nearest("NoSuchType", 25, 121.5, 5, 1e7).empty());
}

// A faulty row makes LoadPlaces return false but does not stop it: the good rows before and after
// are still stored.
TEST(PlaceLists, FaultyRowsAreReportedByFileAndLineAndTheRestIsKept) {
    std::string path = TempPath("places.csv");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before it is loaded.
    std::ofstream(path) << "type,lat,lng,name\n"
                           "School,25,121.5,Good school\n"
                           "\n"
                           "# a remark\n"
                           "Skool,25,121.5,Misspelt type\n"
                           "Library,25.x,121.5,Bad number\n"
                           "Library,95,121.5,Off the globe\n"
                           "Library,25\n"
                           "Library,25.1,121.5,\"Quoted, with a comma\",and an address\n";
    std::string error;
    auto store = PlaceStore::Create(":memory:", error);
    std::vector<std::string> errors;
    EXPECT_FALSE(PlaceCsv::LoadPlaces(path, *store, errors));
    EXPECT_EQ(errors, (std::vector<std::string>{
                          path + ":5: \"Skool\" is no place type",
                          path + ":6: lat and lng must be decimal numbers",
                          path + ":7: the position 95.000000,121.500000 is off the globe",
                          path + ":8: the field lng is missing",
                      }));
    EXPECT_EQ(store->PlaceCount(), 2u);
    auto found = store->Nearest("Library", 25.1, 121.5, 1, 100);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].place.name, "Quoted, with a comma");
    std::filesystem::remove(path);
}

TEST(PlaceLists, TheBuiltInListsLoadWithoutFaultAndHoldTheDemoCity) {
    std::string error;
    auto store = PlaceStore::Create(":memory:", error);
    std::vector<std::string> errors;
    EXPECT_TRUE(
        PlaceCsv::LoadFolder(std::string(GHOSTLINE_SOURCE_DIR) + "/content/places", *store, errors))
        << errors.front();
    // The shipped starting position stands at a library, in a city of the table.
    auto library = store->Nearest("Library", 25.0266, 121.5434, 1, 150);
    // The limit of 1 caps the list, so a size of 1 means that at least one library lies within 150
    // m.
    ASSERT_EQ(library.size(), 1u);
    auto city = store->CityAt(25.0266, 121.5434);
    ASSERT_TRUE(city);
    EXPECT_EQ(city->nameEn, "Taipei City");
    for (const char* type : {"School", "Hospital", "book_store"})
        EXPECT_EQ(store->Nearest(type, 25.0266, 121.5434, 1, 1e4).size(), 1u) << type;
}

TEST(OsmImport, TaggedNodesAndWaysBecomePlacesAndCities) {
    std::string error;
    auto store = PlaceStore::Create(":memory:", error);
    OsmImportStats stats;
    ASSERT_TRUE(OsmImporter::Import(kFixtures + "/small.osm", *store, stats, error)) << error;
    EXPECT_EQ(stats.places, 6u); // school, library, books (also a store), church (twice)
    EXPECT_EQ(stats.cities, 1u);
    EXPECT_EQ(stats.skippedUnnamed, 1u); // the hospital without a name
    // A feature gets one row for each of its types. The sixth place counted above, the Store row
    // of Corner Books, is not looked up here.
    struct Case {
        const char* type;
        const char* name;
        double lat, lng;
    } cases[] = {
        {"School", "Node School", 25.0, 121.5},
        {"Library", "Way Library", 25.002, 121.502}, // the mean of the outline
        {"book_store", "Corner Books", 25.01, 121.5},
        {"PlaceOfWorship", "Hill Church", 25.005, 121.5},
        {"Church", "Hill Church", 25.005, 121.5},
    };
    for (const Case& c : cases) {
        // A limit of 5 where one is expected lets a feature stored twice under a type show up in
        // the size.
        auto found = store->Nearest(c.type, 25, 121.5, 5, 1e4);
        ASSERT_EQ(found.size(), 1u) << c.type;
        EXPECT_EQ(found[0].place.name, c.name);
        // 1e-6 degree of latitude is about 0.1 m, enough for rounding but not for a wrong corner
        // or mean.
        EXPECT_NEAR(found[0].place.lat, c.lat, 1e-6) << c.type;
        EXPECT_NEAR(found[0].place.lng, c.lng, 1e-6) << c.type;
    }
    EXPECT_TRUE(store->Nearest("Hospital", 25, 121.5, 5, 1e5).empty());
    auto city = store->CityAt(25.04, 121.56);
    ASSERT_TRUE(city);
    EXPECT_EQ(city->name, "測試市");
    EXPECT_EQ(city->nameEn, "Test City");

    EXPECT_FALSE(OsmImporter::Import(kFixtures + "/missing.osm", *store, stats, error));
    EXPECT_NE(error.find("missing.osm"), std::string::npos);
}

// A binary extract, written with the OSM library's own PBF writer, reads like the XML one:
// node and way features with their types and positions, unnamed ones left out.
TEST(OsmImport, PbfExtractBecomesPlaces) {
    using namespace osmium::builder::attr;
    // The OSM library picks the file format from the name's ending, so .osm.pbf is what makes the
    // writer produce PBF.
    const std::string path = TempPath("small.osm.pbf");
    {
        // Without auto_grow the buffer would throw once its 4096 bytes were full.
        osmium::memory::Buffer buffer{4096, osmium::memory::Buffer::auto_grow::yes};
        // Locations are (lng, lat).
        osmium::builder::add_node(buffer, _id(1), _version(1), _location(121.5, 25.0),
                                  _tag("amenity", "school"), _tag("name", "Pbf School"));
        // Nodes 2 to 5 are the untagged corners of the library below. They become neither places
        // nor skipped features.
        osmium::builder::add_node(buffer, _id(2), _version(1), _location(121.501, 25.001));
        osmium::builder::add_node(buffer, _id(3), _version(1), _location(121.503, 25.001));
        osmium::builder::add_node(buffer, _id(4), _version(1), _location(121.503, 25.003));
        osmium::builder::add_node(buffer, _id(5), _version(1), _location(121.501, 25.003));
        osmium::builder::add_node(buffer, _id(6), _version(1), _location(121.5, 25.01),
                                  _tag("shop", "supermarket"), _tag("name", "Pbf Market"));
        osmium::builder::add_node(buffer, _id(7), _version(1), _location(121.5, 25.02),
                                  _tag("amenity", "hospital"), _tag("name", "Pbf Hospital"));
        osmium::builder::add_node(buffer, _id(8), _version(1), _location(121.5, 25.03),
                                  _tag("shop", "books")); // no name: not a place
        // The way holds only node ids, so its position has to come from the nodes. Node 2 closes
        // the ring and must count once: the four corners average to 25.002, 121.502, whereas
        // counting it twice would give 25.0018, 121.5018, outside the tolerance.
        osmium::builder::add_way(buffer, _id(10), _version(1), _nodes({2, 3, 4, 5, 2}),
                                 _tag("amenity", "library"), _tag("name", "Pbf Library"));
        osmium::io::Header header;
        header.set("generator", "ghostline test");
        osmium::io::Writer writer{path, header, osmium::io::overwrite::allow};
        writer(std::move(buffer));
        // Closing explicitly finishes the file before the import and lets a write error surface as
        // an exception, which the destructor would swallow.
        writer.close();
    }
    std::string error;
    auto store = PlaceStore::Create(":memory:", error);
    ASSERT_TRUE(store) << error;
    OsmImportStats stats;
    ASSERT_TRUE(OsmImporter::Import(path, *store, stats, error)) << error;
    std::filesystem::remove(path);
    // School, library and hospital give one row each and the market two; the nameless book shop is
    // the one skipped.
    EXPECT_EQ(stats.places, 5u); // the market is a grocery and a store
    EXPECT_EQ(stats.skippedUnnamed, 1u);
    struct Case {
        const char* type;
        const char* name;
        double lat, lng;
    } cases[] = {
        {"School", "Pbf School", 25.0, 121.5},
        {"Library", "Pbf Library", 25.002, 121.502}, // the mean of the outline
        {"Store", "Pbf Market", 25.01, 121.5},
        {"GroceryOrSupermarket", "Pbf Market", 25.01, 121.5},
        {"Hospital", "Pbf Hospital", 25.02, 121.5},
    };
    for (const Case& c : cases) {
        auto found = store->Nearest(c.type, 25, 121.5, 5, 1e4);
        ASSERT_EQ(found.size(), 1u) << c.type;
        EXPECT_EQ(found[0].place.name, c.name) << c.type;
        EXPECT_NEAR(found[0].place.lat, c.lat, 1e-6) << c.type;
        EXPECT_NEAR(found[0].place.lng, c.lng, 1e-6) << c.type;
    }
    EXPECT_TRUE(store->Nearest("book_store", 25, 121.5, 5, 1e5).empty());
}

// TypesOf works on the tags alone, without a file or a store. The lists are compared in order, so
// the specific type has to come before Store, and PlaceOfWorship before Mosque.
TEST(OsmImport, TagsMapToTheVocabulary) {
    using Tags = std::vector<std::pair<std::string, std::string>>;
    // A shop of no special kind is still a Store, two tags that mean the same type give it once,
    // and a religion without a place of worship gives nothing.
    struct Case {
        Tags tags;
        std::vector<std::string> types;
    } cases[] = {
        {{{"amenity", "library"}}, {"Library"}},
        {{{"shop", "books"}}, {"book_store", "Store"}},
        {{{"shop", "convenience"}}, {"ConvenienceStore", "Store"}},
        {{{"shop", "kiosk"}}, {"Store"}},
        {{{"healthcare", "hospital"}, {"amenity", "hospital"}}, {"Hospital"}},
        {{{"amenity", "place_of_worship"}, {"religion", "muslim"}}, {"PlaceOfWorship", "Mosque"}},
        {{{"religion", "muslim"}}, {}},
        {{{"railway", "station"}, {"station", "subway"}}, {"TrainStation", "SubwayStation"}},
        {{{"amenity", "bench"}}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OsmImporter::TypesOf(c.tags), c.types)
            << c.tags[0].first << "=" << c.tags[0].second;
}
