// A scene component that runs a camera source: it polls it once per frame (Update, with the
// unscaled frame time) and raises frameArrived on the main thread with each new picture.
//
//   auto& feed = object.AddComponent<plat::CameraFeed>();
//   feed.frameArrived.Subscribe([](const plat::Image& rgba, uint64_t index) { ... });
//   feed.Open(plat::OpenDefaultCamera());   // or OpenCamera("cards.mp4")
//
// The picture passed to listeners stays valid until the next frame; copy it to keep it.
// Disabling the component stops polling (a device keeps its worker until Close).
#pragma once

#include "platform/camera/CameraSource.h"
#include "platform/core/Event.h"
#include "platform/engine/Component.h"

#include <memory>

namespace plat {

class CameraFeed : public Component {
public:
    // Each new picture (RGBA, rows top down) and its number, counting from 1.
    Event<const Image&, uint64_t> frameArrived;
    // The source failed (or none was given): the source and the reason, or "no camera".
    Event<const std::string&> failed;

    // Takes over the source (null closes the feed and raises failed with "no camera").
    void Open(std::unique_ptr<CameraSource> source);
    void Close();

    bool IsOpen() const { return bool(source); }
    bool IsRunning() const;
    CameraSource* Source() const { return source.get(); }
    // The newest picture; empty before the first.
    const Image& LatestFrame() const;
    uint64_t FrameCount() const { return source ? source->FrameCount() : 0; }

    // Polls the source once: taken in Update; public for callers outside a frame loop.
    void Advance(double unscaledDelta);

protected:
    void Update() override;
    void OnDestroy() override { Close(); }

private:
    std::unique_ptr<CameraSource> source;
    bool reportedFailure = false;
};

} // namespace plat
