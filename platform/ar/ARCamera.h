// The AR camera and its image tracker as scene components: what the game's AR managers are
// wired to.
//
// ARCamera takes a frame from its source each game frame, hands it to the trackers that
// listen, and, while its rendering is switched on, shows it in `viewTexture` (after the
// listeners of beforeShow have drawn over it). Tracking goes on while rendering is off, so
// a card seen with the view closed is still reported.
//
// ImageTargetTracker registers the targets of a target collection: a file among the app's
// read-only content (`CollectionFile`, the path relative to `contentDir`) or a file at a
// custom address ("file://..."). It loads them when it starts, so that a component woken
// before it may repoint it first.
#pragma once

#include "platform/ar/FrameSource.h"
#include "platform/ar/ImageTracker.h"
#include "platform/core/Event.h"
#include "platform/engine/Component.h"

#include <memory>
#include <string>

namespace plat::ui {
class Texture;
}

namespace plat::ar {

class ARCamera : public Component {
public:
    ARCamera();
    ~ARCamera() override;

    std::unique_ptr<FrameSource> source;
    // The frames shown (while rendering is on).
    std::shared_ptr<ui::Texture> viewTexture;

    void SetRendering(bool on) { rendering = on; }
    bool IsRendering() const { return rendering; }
    // The last frame taken from the source.
    const Image& LatestFrame() const { return latest; }

    Event<> initialised;
    Event<const std::string&> cameraError;
    Event<const Image&> frameArrived;
    Event<Image&> beforeShow; // may draw over the frame about to be shown

protected:
    void Update() override;

private:
    bool Report();
    bool started = false;
    bool rendering = true;
    bool failed = false;
    Image latest;
    Image shown;
};

enum class TargetSource { CollectionFile, CustomAddress };

class ImageTargetTracker : public Component {
public:
    ImageTargetTracker();
    ~ImageTargetTracker() override;

    ARCamera* camera = nullptr;
    TargetSource targetSource = TargetSource::CollectionFile;
    std::string targetPath;
    std::string contentDir; // the read-only content (the app's own files)
    std::string featureDir; // where computed features are kept; empty keeps none

    // The file the targets are read from, by the source kind.
    std::string ResolvedPath() const;
    // The targets are read when first needed, not at Start: the first camera frame after
    // Start, or this question. Reading them (a feature cache per card) is tens of
    // milliseconds the phone's first frame does not wait for. Whether they loaded.
    bool Loaded();
    // Empty until the targets are read.
    ImageTracker& Tracker() { return tracker; }
    const ImageTracker& Tracker() const { return tracker; }

    Event<const std::string&> targetRecognised;
    Event<const std::string&> targetLost;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    ImageTracker tracker;
    bool started = false; // Start has run: the paths are set
    bool read = false;    // the targets were read (or failed to be)
    bool loaded = false;
    int frameSubscription = 0;
};

} // namespace plat::ar
