/*
 * Supplies map tiles from memory, then disk, then the tile server. Want takes the current view's
 * tiles, reads a limited number from disk, queues the rest for download and trims memory; Find
 * only looks at what is in memory. Finished downloads come back through OnFetched, which stores
 * the tile in memory and on disk and starts the next one. Tiles that failed are left alone until
 * ForgetFailures, and a run of failures stops downloads altogether.
 */
#include "services/map/MapTileCache.h"

#include "platform/core/Log.h"
#include "platform/engine/Component.h"
#include "platform/fs/FileRead.h"
#include "platform/fs/Paths.h"
#include "platform/save/AtomicFile.h"
#include "services/HttpUtility.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace ghostline {

namespace {

std::string AddressFolderName(const std::string& url) {
    // FNV-1a: one folder per tile address, so two servers never share tiles.
    uint64_t h = 1469598103934665603ull;
    // Read as unsigned so that bytes above 127 are not sign-extended into the upper bits of the
    // hash.
    for (unsigned char c : url) {
        h ^= c;
        h *= 1099511628211ull;
    }
    // Sixteen hex digits and the terminating zero.
    char name[17];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(h));
    return name;
}

std::string KeyText(const TileKey& k) {
    return std::to_string(k.z) + "/" + std::to_string(k.x) + "/" + std::to_string(k.y);
}

// The caller must make sure that four bytes exist from `at` on. The bytes 00 00 01 00 give 256.
uint32_t BigEndian32(const std::string& b, size_t at) {
    return (uint32_t(uint8_t(b[at])) << 24) | (uint32_t(uint8_t(b[at + 1])) << 16) |
           (uint32_t(uint8_t(b[at + 2])) << 8) | uint32_t(uint8_t(b[at + 3]));
}

} // namespace

MapTileCache::MapTileCache(TileServerSettings s, plat::Component& owner, std::string dir)
    : settings(std::move(s)), owner(owner), folder(std::move(dir)) {
    // The default folder depends on the tile address, so a changed address starts with an empty
    // folder and leaves the old one in place.
    if (folder.empty())
        folder = plat::Paths::DataDir() + "/tiles/" + AddressFolderName(settings.tileUrl);
}

MapTileCache::~MapTileCache() {
    *alive = false;
    // The running transfers' callbacks hold this pointer, so they are stopped here. A callback
    // that still came after destruction would find its weak pointer expired.
    for (auto& [key, handle] : inFlight)
        handle.Stop();
}

std::string MapTileCache::TilePath(const TileKey& key) const {
    // One extension serves both formats, because DecodeTile tells them apart by their first bytes.
    return folder + "/" + KeyText(key) + ".tile";
}

// Returns null with the reason in `problem`, worded to fit into a log line. The cheap checks come
// first, so an error page sent in place of a tile is refused without decoding.
std::shared_ptr<const plat::Image> MapTileCache::DecodeTile(const std::string& bytes,
                                                            std::string& problem) {
    static const std::string PngSignature = "\x89PNG\r\n\x1a\n";
    bool png = bytes.compare(0, PngSignature.size(), PngSignature) == 0;
    bool jpeg = bytes.size() > 3 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xD8;
    if (!png && !jpeg) {
        problem = "not a PNG or JPEG picture (" + std::to_string(bytes.size()) + " bytes)";
        return nullptr;
    }
    if (png) {
        // The width is at bytes 16 to 19 and the height at 20 to 23, after the signature and the
        // first chunk's length and type, so 24 bytes are needed.
        if (bytes.size() < 24) {
            problem = "a PNG picture cut short";
            return nullptr;
        }
        uint32_t w = BigEndian32(bytes, 16), h = BigEndian32(bytes, 20);
        // Checked before decoding, so a small file that claims huge dimensions does not cost the
        // memory for them.
        if (w == 0 || h == 0 || w > uint32_t(MaxTileEdge) || h > uint32_t(MaxTileEdge)) {
            problem = "a picture of " + std::to_string(w) + "x" + std::to_string(h) +
                      " pixels, not a tile";
            return nullptr;
        }
    }
    std::optional<plat::Image> image =
        plat::DecodeImage(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    if (!image) {
        problem = "a picture that cannot be decoded";
        return nullptr;
    }
    // A JPEG's size is known only after decoding, so the limit is applied here as well.
    if (image->width > MaxTileEdge || image->height > MaxTileEdge) {
        problem = "a picture of " + std::to_string(image->width) + "x" +
                  std::to_string(image->height) + " pixels, not a tile";
        return nullptr;
    }
    return std::make_shared<const plat::Image>(std::move(*image));
}

void MapTileCache::Want(const std::vector<TileKey>& keys) {
    // The counter stamps entries with the call that last wanted them; Evict compares against it.
    ++wantCount;
    // Only tiles of the latest view wait in the queue, in the order of `keys`, so the caller's
    // first keys are fetched first. Transfers already running go on.
    queue.clear();
    // A transfer whose routine was cancelled with its owner (the map's object disabled) never
    // reports; its slot is free again and the tile is asked for anew.
    std::erase_if(inFlight, [](const auto& e) { return e.second && !e.second.IsRunning(); });
    int diskLoads = 0;
    for (const TileKey& key : keys) {
        if (auto it = memory.find(key); it != memory.end()) {
            it->second.lastWanted = wantCount;
            continue;
        }
        if (failed.count(key) || inFlight.count(key))
            continue;
        // Limits the disk reads of one call, counting those that find nothing. A key that is not
        // on disk goes on to the download queue in the same call, and later calls skip the disk
        // for it.
        if (!notOnDisk.count(key) && diskLoads < DiskLoadsPerWant) {
            ++diskLoads;
            if (LoadFromDisk(key))
                continue;
        } else if (!notOnDisk.count(key)) {
            continue; // read from disk in a later frame
        }
        if (settings.HasServer() && !gaveUp)
            queue.push_back(key);
    }
    StartFetches();
    Evict();
}

bool MapTileCache::LoadFromDisk(const TileKey& key) {
    std::string path = TilePath(key);
    plat::FileRead read = plat::ReadWholeFile(path, settings.maxTileBytes);
    if (!read.ok) {
        // A missing file is the normal case for a new tile and is not logged; other read errors
        // are.
        if (!read.missing)
            plat::Log::Warning("map tile " + path + " cannot be read: " + read.error);
        notOnDisk.insert(key);
        return false;
    }
    std::string problem;
    auto image = DecodeTile(read.bytes, problem);
    if (!image) {
        // A damaged cache file is fetched again.
        plat::Log::Warning("map tile " + path + " is " + problem + "; removed");
        std::error_code ec;
        std::filesystem::remove(path, ec);
        // Marked as absent even if the removal failed, so the damaged file is not read again on
        // every call.
        notOnDisk.insert(key);
        return false;
    }
    ++stats.diskHits;
    Keep(key, std::move(image));
    return true;
}

void MapTileCache::Keep(const TileKey& key, std::shared_ptr<const plat::Image> image) {
    // A tile that arrives between two calls gets the latest stamp, so it counts as part of the
    // current view.
    memory[key] = Entry{std::move(image), wantCount};
}

void MapTileCache::Evict() {
    if (memory.size() <= MemoryTiles)
        return;
    // The least recently wanted go first; the tiles of the current view stay.
    std::vector<std::pair<uint64_t, TileKey>> order;
    order.reserve(memory.size());
    // Tiles with the current stamp are not candidates, so memory may stay above MemoryTiles when
    // one view needs more. At wantCount 7, entries stamped 5 go before those stamped 6, and 7
    // stays.
    for (const auto& [key, e] : memory)
        if (e.lastWanted < wantCount)
            order.emplace_back(e.lastWanted, key);
    std::sort(order.begin(), order.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < order.size() && memory.size() > MemoryTiles; ++i)
        memory.erase(order[i].second);
}

// Null means not in memory now; nothing is loaded and the entry's stamp is unchanged. A returned
// picture stays valid after its entry is evicted, as the caller shares ownership.
std::shared_ptr<const plat::Image> MapTileCache::Find(const TileKey& key) const {
    auto it = memory.find(key);
    return it == memory.end() ? nullptr : it->second.image;
}

void MapTileCache::ForgetFailures() {
    failed.clear();
    // Cleared too, so the next Want looks on disk again before asking the server.
    notOnDisk.clear();
    failuresInARow = 0;
    gaveUp = false;
}

void MapTileCache::StartFetches() {
    // All three conditions are tested on every round, because a request that ends inside
    // StartRoutine can change the slots, the queue and gaveUp.
    while (inFlight.size() < MaxTransfers && !queue.empty() && !gaveUp) {
        TileKey key = queue.front();
        queue.erase(queue.begin());
        HttpUtility::GetOptions options;
        options.headers.push_back("User-Agent: " + settings.userAgent);
        options.headers.push_back("Accept: image/png,image/jpeg;q=0.9");
        options.totalTimeoutSeconds = settings.timeoutSeconds;
        options.maxBodyBytes = settings.maxTileBytes;
        std::weak_ptr<bool> alive_ = alive;
        // The slot is taken before the routine runs: a request that ends at once (no network)
        // frees it again from inside StartRoutine.
        inFlight[key] = plat::RoutineHandle{};
        ++stats.fetchesStarted;
        stats.peakTransfers = std::max(stats.peakTransfers, inFlight.size());
        plat::RoutineHandle handle = owner.StartRoutine(HttpUtility::SendGetRequest(
            settings.TileUrl(key), std::move(options),
            [this, key, alive_](const std::optional<std::string>& error,
                                const std::optional<std::string>& body) {
                if (alive_.expired())
                    return;
                OnFetched(key, error, body);
            }));
        // The handle is stored only if the slot still exists. Plain indexing would create a slot
        // again for a request that is already over.
        if (auto it = inFlight.find(key); it != inFlight.end())
            it->second = handle;
    }
}

void MapTileCache::OnFetched(const TileKey& key, const std::optional<std::string>& error,
                             const std::optional<std::string>& body) {
    // Frees the slot on success and failure alike, before StartFetches below counts the slots.
    inFlight.erase(key);
    std::string problem;
    std::shared_ptr<const plat::Image> image;
    if (error)
        problem = *error;
    else if (body)
        image = DecodeTile(*body, problem);
    else
        problem = "no body";
    if (!image) {
        ++stats.failed;
        failed.insert(key);
        plat::Log::Warning("map tile " + KeyText(key) + " from the tile server: " + problem);
        // Only failures without a success between them count. Testing gaveUp keeps the error from
        // being logged again by transfers that were still running. Tiles on disk are still loaded
        // afterwards.
        if (++failuresInARow >= FailuresBeforeGivingUp && !gaveUp) {
            gaveUp = true;
            queue.clear();
            plat::Log::Error("the tile server is not answering with tiles; the map shows its "
                             "schematic background");
        }
        // The next download after a failure waits for the next Want call.
        return;
    }
    failuresInARow = 0;
    ++stats.fetched;
    std::string path = TilePath(key);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    // The body is present here, since a picture can only have come from decoding it. If it cannot
    // be written, the tile is still kept in memory.
    if (ec || !plat::WriteFileAtomically(path, *body))
        plat::Log::Warning("map tile " + path + " cannot be kept on disk");
    // Once evicted from memory, the tile is looked for on disk again instead of being fetched at
    // once.
    notOnDisk.erase(key);
    Keep(key, std::move(image));
    // Fills the freed slot right away instead of waiting for the next Want.
    StartFetches();
}

} // namespace ghostline
