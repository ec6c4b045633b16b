// A video capture device through libv4l2, which converts whatever the device delivers (YUYV,
// MJPEG...) to RGB24. A worker thread reads the device and keeps only the newest picture; Poll
// takes it over on the main thread.
#pragma once

#include "platform/camera/CameraSource.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace plat {

class V4l2Camera : public CameraSource {
public:
    V4l2Camera(std::string device, const CameraOptions& options);
    ~V4l2Camera() override;

    Kind GetKind() const override { return Kind::Device; }
    State GetState() const override;
    std::string Problem() const override;
    std::string Describe() const override { return "camera " + device; }
    bool Poll(double unscaledDelta) override;

    // Whether the device node can capture video (a quick query, no streaming).
    static bool CanCapture(const std::string& device);

private:
    void Run(int wishedWidth, int wishedHeight);
    void Fail(const std::string& why);

    std::string device;
    mutable std::mutex mutex;
    State state = State::Opening;
    std::string problem;
    Image ready; // the newest picture read, not yet taken over
    bool hasReady = false;
    std::atomic<bool> stop{false};
    std::thread worker;
};

} // namespace plat
