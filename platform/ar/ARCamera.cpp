/*
 * Takes frames from a source and passes them on through events. The first Update reports success
 * or failure; later frames go to frameArrived and, while rendering, through beforeShow into the
 * view texture. The tracker listens to frameArrived and forwards what it recognises or loses under
 * its own events. A camera failure is final: the error is raised once and no more frames are
 * taken.
 */
#include "platform/ar/ARCamera.h"

#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Texture.h"

namespace plat::ar {

ARCamera::ARCamera() = default;
ARCamera::~ARCamera() = default;

// The camera reports from its first frame, once every component of the scene has started
// and could subscribe.
bool ARCamera::Report() {
    // A missing source counts as a failure too, which keeps Update from reaching for a null
    // source.
    std::string problem = source ? source->Problem() : "no camera";
    if (!problem.empty()) {
        failed = true;
        cameraError.Raise(problem);
        return false;
    }
    initialised.Raise();
    return true;
}

void ARCamera::Update() {
    if (!started) {
        started = true;
        if (!Report())
            return;
    }
    if (failed)
        return;
    const Image* frame = source->NextFrame(GetEngine().Time().unscaledDeltaTime);
    if (!frame) {
        // Having no frame is normal between two pictures; only a stated problem stops the camera.
        if (std::string problem = source->Problem(); !problem.empty()) {
            failed = true;
            cameraError.Raise(problem);
        }
        return;
    }
    latest = *frame;
    frameArrived.Raise(latest);
    if (!rendering)
        return;
    // Listeners of beforeShow draw on this copy, so latest keeps the camera's own picture.
    shown = latest;
    beforeShow.Raise(shown);
    // Later frames swap their pixels into the same texture, so holders of viewTexture need not
    // fetch it again.
    if (!viewTexture)
        viewTexture = ui::Texture::Make(shown);
    else
        shown = viewTexture->SwapPixels(std::move(shown));
}

ImageTargetTracker::ImageTargetTracker() = default;
ImageTargetTracker::~ImageTargetTracker() = default;

std::string ImageTargetTracker::ResolvedPath() const {
    if (targetSource == TargetSource::CustomAddress) {
        const std::string scheme = "file://";
        return targetPath.rfind(scheme, 0) == 0 ? targetPath.substr(scheme.size()) : targetPath;
    }
    return contentDir.empty() ? targetPath : contentDir + "/" + targetPath;
}

void ImageTargetTracker::Start() {
    started = true;
    tracker.recognised.Subscribe(
        [this](const TargetPose& pose) { targetRecognised.Raise(pose.name); });
    tracker.lost.Subscribe([this](const std::string& name) { targetLost.Raise(name); });
    if (camera)
        frameSubscription = camera->frameArrived.Subscribe([this](const Image& frame) {
            // IsEnabled is asked first, so a disabled tracker does not set off the reading of the
            // targets.
            if (IsEnabled() && Loaded())
                tracker.ProcessFrame(frame);
        });
}

bool ImageTargetTracker::Loaded() {
    // A question before Start answers false without using up the single attempt. After Start the
    // targets are read once, and a failure is not retried.
    if (!started || read)
        return loaded;
    read = true;
    std::vector<LoadError> errors;
    auto collection = LoadTargetCollection(ResolvedPath(), &errors);
    if (!collection) {
        for (const auto& e : errors)
            Log::Error("ar: " + e.ToString());
        return loaded;
    }
    loaded = tracker.Load(*collection, featureDir);
    return loaded;
}

void ImageTargetTracker::OnDestroy() {
    // The subscribed function holds this tracker's address, so it must be removed before the
    // tracker goes.
    if (camera && frameSubscription)
        camera->frameArrived.Unsubscribe(frameSubscription);
}

} // namespace plat::ar
