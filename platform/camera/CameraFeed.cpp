/*
 * Polls one owned camera source from Update and turns the outcome into events, a new picture
 * through frameArrived and a failure through failed, at most once for an opened source.
 */
#include "platform/camera/CameraFeed.h"

#include "platform/core/Log.h"
#include "platform/engine/Engine.h"

namespace plat {

namespace {
const Image noPicture;
}

void CameraFeed::Open(std::unique_ptr<CameraSource> newSource) {
    source = std::move(newSource);
    reportedFailure = false;
    if (!source) {
        reportedFailure = true;
        failed.Raise("no camera");
        return;
    }
    Log::Info("CameraFeed: reading " + source->Describe());
}

void CameraFeed::Close() {
    source.reset();
}

bool CameraFeed::IsRunning() const {
    return source && source->GetState() == CameraSource::State::Running;
}

const Image& CameraFeed::LatestFrame() const {
    return source ? source->Latest() : noPicture;
}

void CameraFeed::Update() {
    Advance(GetEngine().Time().unscaledDeltaTime);
}

void CameraFeed::Advance(double unscaledDelta) {
    if (!source)
        return;
    if (source->Poll(unscaledDelta))
        frameArrived.Raise(source->Latest(), source->FrameCount());
    // A frameArrived listener may have closed the feed, so source is tested again; reportedFailure
    // keeps a source that stays Failed from raising the event on later calls.
    if (source && source->GetState() == CameraSource::State::Failed && !reportedFailure) {
        reportedFailure = true;
        std::string why = source->Describe() + ": " + source->Problem();
        Log::Error("CameraFeed: " + why);
        failed.Raise(why);
    }
}

} // namespace plat
