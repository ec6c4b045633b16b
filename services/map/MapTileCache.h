// The map's raster tiles: decoded ones in memory, the bytes as served on disk (the data
// folder's tiles/, one folder per tile address), and fetches from the tile server.
//
// Rules the tile server's usage policy asks for and the map keeps:
// - at most two transfers at once, each naming the game in its User-Agent;
// - only tiles of the current view are fetched: each Want replaces the waiting list, so a tile
//   that left the view before its turn is never asked for (no prefetching);
// - a tile is fetched once: afterwards it comes from disk.
// A body that is not a picture (or too large a one) is never stored; a failed tile is not
// asked for again until ForgetFailures, and after a run of failed transfers (a server that is
// down or hangs until the time-out) the cache stops asking at all until then. Where a tile is
// missing the map's schematic background shows.
#pragma once

#include "platform/image/Image.h"
#include "platform/routine/Scheduler.h"
#include "services/map/MapProjectionUtility.h"
#include "services/map/TileServerSettings.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace plat {
class Component;
}

namespace ghostline {

class MapTileCache {
public:
    static constexpr size_t MaxTransfers = 2;
    static constexpr size_t MemoryTiles = 96;
    static constexpr int MaxTileEdge = 1024;
    // Disk reads per Want, so that opening the map spreads its decoding over a few frames.
    static constexpr int DiskLoadsPerWant = 8;
    // Failed transfers in a row after which the server counts as down.
    static constexpr int FailuresBeforeGivingUp = 4;

    struct Stats {
        size_t diskHits = 0; // tiles read from disk
        size_t fetchesStarted = 0;
        size_t fetched = 0;       // tiles that arrived as pictures
        size_t failed = 0;        // transfers that failed or brought no picture
        size_t peakTransfers = 0; // most transfers running at once
    };

    // Fetch routines run bound to `owner`. `folder` empty: the data folder's tiles/<address>.
    MapTileCache(TileServerSettings settings, plat::Component& owner, std::string folder = {});
    ~MapTileCache();
    MapTileCache(const MapTileCache&) = delete;
    MapTileCache& operator=(const MapTileCache&) = delete;

    // The tiles the view shows now, in the order they should come (nearest the centre first).
    void Want(const std::vector<TileKey>& keys);
    // The decoded tile, or null while it is not in memory.
    std::shared_ptr<const plat::Image> Find(const TileKey& key) const;
    // Failed tiles and a given-up server get another chance (the map was opened again).
    void ForgetFailures();

    bool ServerGaveUp() const { return gaveUp; }
    size_t TransfersRunning() const { return inFlight.size(); }
    size_t Waiting() const { return queue.size(); }
    size_t TilesInMemory() const { return memory.size(); }
    const Stats& GetStats() const { return stats; }
    const TileServerSettings& Settings() const { return settings; }
    const std::string& Folder() const { return folder; }
    std::string TilePath(const TileKey& key) const;

    // A tile body as a picture: null (and the reason) when it is not a PNG or JPEG of at most
    // MaxTileEdge pixels a side. The size of a PNG is read before it is decoded.
    static std::shared_ptr<const plat::Image> DecodeTile(const std::string& bytes,
                                                         std::string& problem);

private:
    struct Entry {
        std::shared_ptr<const plat::Image> image;
        uint64_t lastWanted = 0;
    };
    void StartFetches();
    void OnFetched(const TileKey& key, const std::optional<std::string>& error,
                   const std::optional<std::string>& body);
    void Keep(const TileKey& key, std::shared_ptr<const plat::Image> image);
    bool LoadFromDisk(const TileKey& key);
    void Evict();

    TileServerSettings settings;
    plat::Component& owner;
    std::string folder;
    std::unordered_map<TileKey, Entry, TileKeyHash> memory;
    std::unordered_map<TileKey, plat::RoutineHandle, TileKeyHash> inFlight;
    std::unordered_set<TileKey, TileKeyHash> failed;
    std::unordered_set<TileKey, TileKeyHash> notOnDisk; // asked once, so no stat per frame
    std::vector<TileKey> queue;
    uint64_t wantCount = 0;
    int failuresInARow = 0;
    bool gaveUp = false;
    Stats stats;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

} // namespace ghostline
