/*
 * On Awake, joins the tracker's target path to the content folder for a source and to the cache
 * folder for a destination, and copies only when the destination table does not exist yet. The
 * copy first fetches the table and its pictures into memory and writes nothing until those fetches
 * have succeeded, so a failed fetch leaves no half-filled cache. A fresh copy and one found from
 * an earlier run meet at the last step, which switches the tracker over; an early return leaves
 * its source and path as they were.
 */
#include "media/SplitStreamingAssets.h"

#include "platform/ar/ARCamera.h"
#include "platform/ar/TargetCollection.h"
#include "platform/core/Log.h"
#include "platform/engine/GameObject.h"
#include "platform/fs/Paths.h"
#include "platform/net/BlockingFetch.h"
#include "platform/save/AtomicFile.h"

#include <chrono>
#include <filesystem>
#include <vector>

namespace ghostline {

std::string SplitStreamingAssets::DefaultCachePath() {
    return plat::Paths::DataDir() + "/cache";
}

void SplitStreamingAssets::Awake() {
    auto* tracker = Owner().GetComponent<plat::ar::ImageTargetTracker>();
    if (!tracker) {
        plat::Log::Error("No image tracker found!");
        return;
    }
    if (tracker->targetSource != plat::ar::TargetSource::CollectionFile) {
        plat::Log::Error("the image tracker does not take its targets from a target collection "
                         "file");
        return;
    }
    const std::string assets =
        streamingAssetsPath.empty() ? plat::Paths::ContentDir() : streamingAssetsPath;
    const std::string cache = temporaryCachePath.empty() ? DefaultCachePath() : temporaryCachePath;
    const std::string source = assets + "/" + tracker->targetPath;
    const std::string destination = cache + "/" + tracker->targetPath;
    std::error_code ec;
    // The error_code form answers false when the check itself fails, so that case goes through the
    // copy instead of throwing out of Awake.
    if (!std::filesystem::exists(destination, ec)) {
        // One deadline for the table and its pictures.
        const auto start = std::chrono::steady_clock::now();
        // Seconds left of the shared budget: if the table took 0.5, the first picture is given
        // 1.5. The result can be negative, hence the test before each picture.
        auto left = [&] {
            return TimeoutSeconds -
                   std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        };
        auto fail = [&](const std::string& why) {
            plat::Log::Error("the target collection file was not extracted to " + destination);
            plat::Log::Error(why);
        };
        plat::FetchResult table = plat::FetchNow("file://" + source, left());
        if (!table.ok)
            return fail(table.error);
        std::vector<plat::LoadError> errors;
        auto collection = plat::ar::ParseTargetCollection(source, table.bytes, &errors);
        if (!collection)
            return fail(errors.empty() ? "unreadable table" : errors[0].ToString());
        std::vector<std::pair<std::string, std::string>> pictures; // destination, bytes
        for (const auto& target : collection->targets) {
            if (left() <= 0)
                return fail("timed out");
            plat::FetchResult picture =
                plat::FetchNow("file://" + collection->PicturePath(target), left());
            if (!picture.ok)
                return fail(picture.error);
            // Pictures keep their place relative to the table: for a target path "sets/a" and a
            // picture "img/b", the file goes to "sets/img/b" in the cache.
            const auto to = std::filesystem::path(destination).parent_path() / target.picture;
            pictures.emplace_back(to.string(), std::move(picture.bytes));
        }
        // The table goes last: a table in the cache means its pictures are there too.
        for (const auto& [path, bytes] : pictures) {
            if (!plat::Paths::EnsureDir(std::filesystem::path(path).parent_path().string()) ||
                !plat::WriteFileAtomically(path, bytes))
                return fail("cannot write " + path);
        }
        // A collection without targets gets here with no folder made by the loop above, so the
        // table's own folder is ensured too.
        if (!plat::Paths::EnsureDir(std::filesystem::path(destination).parent_path().string()) ||
            !plat::WriteFileAtomically(destination, table.bytes))
            return fail("cannot write " + destination);
    }
    tracker->targetSource = plat::ar::TargetSource::CustomAddress;
    tracker->targetPath = "file://" + destination;
}

} // namespace ghostline
