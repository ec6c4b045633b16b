// ghostline-places: the game's places backend, offline. `serve` answers the backend routes
// over a places database (or the built-in lists of content/places/); `import` builds a
// database from OpenStreetMap extracts and place lists; `check` tells whether one is sound.
#include "platform/fs/Paths.h"
#include "tools/places/import/OsmImporter.h"
#include "tools/places/lib/PlaceCsv.h"
#include "tools/places/lib/PlacesHttp.h"
#include "tools/places/lib/PlacesService.h"
#include "tools/servicehost/ServiceHost.h"

#include <httplib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace ghostline;
using namespace ghostline::places;

namespace {

const char* kUsage =
    "usage: ghostline-places [serve] [--db FILE | --places DIR] [--content DIR]\n"
    "                        [--data-dir DIR] [--host HOST] [--port N] [--at-radius METRES]\n"
    "       ghostline-places import --out FILE [--osm EXTRACT]... [--places DIR]\n"
    "       ghostline-places check --db FILE\n"
    "serve: answers the routes of settings/backend.json (content folder, then the config\n"
    "  folder) over the database, or over the lists in DIR (places.csv, cities.csv; by\n"
    "  default the content folder's places/); prints \"listening on http://HOST:PORT\".\n"
    "import: OpenStreetMap extracts (.osm, .osm.pbf) and place lists into a new database.\n";

// Exit code 1 means the work itself failed; Usage returns 2 for a wrong command line, so a calling
// script can tell them apart.
int Fail(const std::string& message) {
    std::fprintf(stderr, "ghostline-places: %s\n", message.c_str());
    return 1;
}

int Usage(const std::string& message) {
    std::fprintf(stderr, "ghostline-places: %s\n%s", message.c_str(), kUsage);
    return 2;
}

// Asks for the content folder at the time of the call. Serve calls it after its argument loop, so
// --content has taken effect by then.
std::string DefaultPlacesDir() {
    return plat::Paths::ContentDir() + "/places";
}

// Prints each fault before returning, which the callers' "(above)" message relies on.
bool LoadLists(const std::string& dir, PlaceStore& store) {
    std::vector<std::string> errors;
    bool ok = PlaceCsv::LoadFolder(dir, store, errors);
    for (const std::string& e : errors)
        std::fprintf(stderr, "ghostline-places: %s\n", e.c_str());
    return ok;
}

// Reads the options, fills a store, builds the service over it and blocks in the HTTP server until
// that stops. The service keeps a reference to the store, so the store is declared first and is
// destroyed after both service and server.
int Serve(const std::vector<std::string>& args) {
    servicehost::HostOptions host;
    PlacesOptions options;
    std::string db, placesDir;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string error;
        // Takes the argument after the current option and moves i onto it, so the loop does not
        // read it as an option. At the end of the list it sets error and returns ""; the test at
        // the foot of the loop then ends the run.
        auto value = [&]() -> std::string {
            if (i + 1 >= args.size()) {
                error = args[i] + " needs a value";
                return "";
            }
            return args[++i];
        };
        // The host options get the first look at each argument. The branch is empty because an
        // option accepted here needs nothing more; an error it sets is picked up below.
        if (servicehost::ParseHostOption(args, i, host, error)) {
        } else if (args[i] == "--db") {
            db = value();
        } else if (args[i] == "--places") {
            placesDir = value();
        } else if (args[i] == "--content") {
            plat::Paths::SetContentDir(value());
        } else if (args[i] == "--data-dir") {
            plat::Paths::SetDataDirOverride(value());
        } else if (args[i] == "--at-radius") {
            std::string v = value();
            options.atPlaceRadiusM = std::atof(v.c_str());
            // atof gives 0 for text that is no number, so "abc" is refused here along with 0 and
            // negative values. The negated comparison refuses NaN too.
            if (!(options.atPlaceRadiusM > 0))
                error = "--at-radius needs a distance in metres above 0";
        } else {
            error = "unknown argument " + args[i];
        }
        if (!error.empty())
            return Usage(error);
    }
    if (!db.empty() && !placesDir.empty())
        return Usage("--db and --places exclude each other");

    std::string error;
    std::optional<PlaceStore> store;
    if (!db.empty()) {
        store = PlaceStore::Open(db, error);
        if (!store)
            return Fail(error);
    } else {
        // The lists are read into a store of their own, so the code below works the same for a
        // database and for lists.
        store = PlaceStore::Create(":memory:", error);
        if (!store)
            return Fail(error);
        std::string dir = placesDir.empty() ? DefaultPlacesDir() : placesDir;
        if (!LoadLists(dir, *store))
            return Fail("the place lists in " + dir + " have faults (above)");
    }
    std::vector<std::string> routeErrors;
    // The settings are read only now, after --content and --data-dir have been applied. A faulty
    // route is reported but does not stop the server; the other routes are still served.
    PlacesService service(*store, BackendConfig::FromSettingsFile(), options, routeErrors);
    for (const std::string& e : routeErrors)
        std::fprintf(stderr, "ghostline-places: %s\n", e.c_str());
    std::fprintf(stderr, "ghostline-places: %zu places, %zu cities\n", store->PlaceCount(),
                 store->CityCount());
    httplib::Server server;
    MountPlaces(server, service);
    return servicehost::ServeUntilStopped(server, host, "ghostline-places");
}

// Fills one new store from all the sources: extracts first, then place lists, whatever their order
// on the command line. The first source that fails ends the import with exit code 1, and later
// ones are not read.
int Import(const std::vector<std::string>& args) {
    std::string out;
    std::vector<std::string> extracts, lists;
    for (size_t i = 0; i < args.size(); ++i) {
        // Each import option takes a value, so this one test lets the branches below use args[++i]
        // without checking again.
        if (i + 1 >= args.size())
            return Usage(args[i] + " needs a value");
        if (args[i] == "--out")
            out = args[++i];
        else if (args[i] == "--osm")
            extracts.push_back(args[++i]);
        else if (args[i] == "--places")
            lists.push_back(args[++i]);
        else
            return Usage("unknown argument " + args[i]);
    }
    // Tested before the store is created, so an incomplete command line does not touch the output
    // path.
    if (out.empty() || (extracts.empty() && lists.empty()))
        return Usage("import needs --out and at least one --osm or --places");
    std::string error;
    auto store = PlaceStore::Create(out, error);
    if (!store)
        return Fail(error);
    for (const std::string& extract : extracts) {
        // Fresh for each extract, so the line printed below counts that extract alone; the line
        // after both loops gives the totals of the store.
        OsmImportStats stats;
        if (!OsmImporter::Import(extract, *store, stats, error))
            return Fail(error);
        std::fprintf(stderr,
                     "ghostline-places: %s: %zu places, %zu cities (%zu unnamed left out)\n",
                     extract.c_str(), stats.places, stats.cities, stats.skippedUnnamed);
    }
    for (const std::string& dir : lists)
        if (!LoadLists(dir, *store))
            return Fail("the place lists in " + dir + " have faults (above)");
    std::fprintf(stderr, "ghostline-places: %s: %zu places, %zu cities\n", out.c_str(),
                 store->PlaceCount(), store->CityCount());
    return 0;
}

// The test is PlaceStore::Open itself: a database it refuses is reported with its error and exit
// code 1. The sound result goes to stdout, faults to stderr.
int Check(const std::vector<std::string>& args) {
    if (args.size() != 2 || args[0] != "--db")
        return Usage("check needs --db FILE");
    std::string error;
    auto store = PlaceStore::Open(args[1], error);
    if (!store)
        return Fail(error);
    std::printf("%s: sound, %zu places, %zu cities\n", args[1].c_str(), store->PlaceCount(),
                store->CityCount());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Help wins wherever it stands, even after a command, and is answered before any option is
    // read.
    for (const std::string& a : args)
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
    std::string command = "serve";
    // A first argument starting with "--" is an option of the default command, so "--port 8080"
    // alone means "serve --port 8080". A command word is removed, so the handlers see only their
    // own options.
    if (!args.empty() && args[0].rfind("--", 0) != 0) {
        command = args[0];
        args.erase(args.begin());
    }
    if (command == "serve")
        return Serve(args);
    if (command == "import")
        return Import(args);
    if (command == "check")
        return Check(args);
    return Usage("unknown command " + command);
}
