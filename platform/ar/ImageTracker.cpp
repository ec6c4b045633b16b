/*
 * Registers the pictures of a target collection with a tracker engine, then passes camera frames
 * to that engine and raises events from what it reports. Load comes first: it creates the engine
 * and fills it from cached features or decoded pictures. Until an engine exists, the frame and
 * query methods do nothing or answer empty, so callers need no check of their own.
 */
#include "platform/ar/ImageTracker.h"

#include "platform/ar/VisionEngine.h"
#include "platform/core/Log.h"
#include "platform/fs/FileRead.h"

#include <algorithm>

namespace plat::ar {

namespace {

uint64_t Fnv1a(const std::string& bytes) {
    uint64_t h = 1469598103934665603ull;
    // Reading as unsigned char keeps bytes above 127 from being sign-extended into the upper bits
    // of the hash.
    for (unsigned char c : bytes)
        h = (h ^ c) * 1099511628211ull;
    return h;
}

} // namespace

ImageTracker::ImageTracker(TrackerOptions opts) : options(opts) {}

ImageTracker::~ImageTracker() = default;

TrackerEngine* ImageTracker::Engine() {
    if (!engineAsked) {
        // Set before the attempt, so a missing vision module is asked for once and later calls
        // return the null engine.
        engineAsked = true;
        if (const VisionEngine* vision = GetVisionEngine())
            engine = vision->MakeTracker(options);
    }
    return engine.get();
}

bool ImageTracker::Load(const TargetCollection& collection, const std::string& cacheDir) {
    cachedTargets = 0;
    TrackerEngine* e = Engine();
    if (!e) {
        Log::Error("ar: the cards of " + collection.path +
                   " cannot be tracked without the vision module");
        return false;
    }
    e->ClearTargets();
    for (const auto& info : collection.targets) {
        const std::string picture = collection.PicturePath(info);
        FileRead read = ReadWholeFile(picture, size_t(64) << 20);
        if (!read.ok) {
            Log::Error("ar: target " + info.name + ": cannot read " + picture);
            continue;
        }
        // The shift binds tighter than the xor. With the default options the hash is mixed with
        // 1400 << 1 = 2800 and 480 * 16 = 7680, so changing either option changes the key as a
        // changed picture would. The factor 16 keeps sixteenths of a pixel that the integer cast
        // would drop.
        const uint64_t key = Fnv1a(read.bytes) ^ uint64_t(options.targetFeatures) << 1 ^
                             uint64_t(options.targetLongSide * 16);
        const std::string cacheFile =
            cacheDir.empty() ? "" : cacheDir + "/" + info.name + ".features.yml.gz";
        // The picture is decoded only when the cache has no answer for this key.
        if (e->AddCachedTarget(info.name, cacheFile, key)) {
            ++cachedTargets;
            continue;
        }
        auto image = DecodeImage(std::vector<uint8_t>(read.bytes.begin(), read.bytes.end()));
        if (!image || image->Empty()) {
            Log::Error("ar: target " + info.name + ": " + picture + " is not a picture");
            continue;
        }
        e->AddTarget(info.name, *image, cacheFile, key);
    }
    e->TargetsDone();
    // One registered target is enough for success, even when others were skipped above.
    return !e->TargetNames().empty();
}

std::vector<std::string> ImageTracker::TargetNames() const {
    return engine ? engine->TargetNames() : std::vector<std::string>{};
}

std::optional<std::array<int, 2>> ImageTracker::TargetSize(const std::string& name) const {
    return engine ? engine->TargetSize(name) : std::nullopt;
}

int ImageTracker::CachedTargets() const {
    return cachedTargets;
}

std::vector<TargetPose> ImageTracker::Detect(const Image& frame) const {
    return engine ? engine->Detect(frame) : std::vector<TargetPose>{};
}

void ImageTracker::ProcessFrame(const Image& frame) {
    if (!engine)
        return;
    // The state is settled before the events, so a listener sees it.
    TrackerEngine::Changes changes = engine->ProcessFrame(frame);
    // When one card replaces another in the same frame, listeners hear of the loss first.
    for (const auto& name : changes.lost)
        lost.Raise(name);
    for (const auto& pose : changes.recognised)
        recognised.Raise(pose);
}

void ImageTracker::Reset() {
    if (engine)
        engine->Reset();
}

std::vector<TargetPose> ImageTracker::Recognised() const {
    return engine ? engine->Recognised() : std::vector<TargetPose>{};
}

std::optional<TargetPose> ImageTracker::PoseOf(const std::string& name) const {
    return engine ? engine->PoseOf(name) : std::nullopt;
}

bool ImageTracker::LastFrameDetected() const {
    return engine && engine->LastFrameDetected();
}

} // namespace plat::ar
