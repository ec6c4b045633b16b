// Where camera pictures come from: a V4L2 device, or a stand-in for one (a video file played
// in a loop, one picture file, or a folder of pictures shown in turn).
//
// A source is used from the main thread only. Poll advances it by the real time that passed
// and says whether a new picture is ready; Latest is that picture, RGBA, rows top down. A
// device reads on a worker thread of its own inside platform/ and hands over its newest
// picture at the next Poll; no caller ever sees the thread. Pictures that arrive faster than
// Poll takes them are dropped (a live camera, not a recording): a reader always gets the
// newest one.
//
// CameraFeed (CameraFeed.h) is the scene component that polls a source each frame and
// announces each picture.
#pragma once

#include "platform/image/Image.h"

#include <cstdint>
#include <memory>
#include <string>

namespace plat {

class CameraSource {
public:
    enum class Kind { Device, Video, Pictures };
    enum class State { Opening, Running, Failed };

    virtual ~CameraSource() = default;

    virtual Kind GetKind() const = 0;
    virtual State GetState() const = 0;
    // Why it failed; empty while it works.
    virtual std::string Problem() const = 0;
    // The device or file it reads, for the log and the camera page.
    virtual std::string Describe() const = 0;

    // Advances by `unscaledDelta` real seconds; true when Latest holds a new picture.
    virtual bool Poll(double unscaledDelta) = 0;
    // The newest picture taken over by Poll; empty before the first.
    const Image& Latest() const { return latest; }
    // Pictures taken over by Poll so far.
    uint64_t FrameCount() const { return frames; }

protected:
    Image latest;
    uint64_t frames = 0;
};

struct CameraOptions {
    // Wished size of a device's pictures; the device may give another.
    int width = 640;
    int height = 480;
    // Pictures per second of a picture file or folder (a still scene seen by a live camera).
    double pictureRate = 15;
    // Seconds each picture of a folder is shown before the next; the folder loops.
    double secondsPerPicture = 1;
};

// Opens `what`: a device path ("/dev/video0"), a folder of pictures, a picture file (".png",
// ".jpg", ".jpeg") or a video file (anything else). Null, with an error line, when it does not
// exist; a source that exists but cannot be read reports Failed with its Problem.
std::unique_ptr<CameraSource> OpenCamera(const std::string& what,
                                         const CameraOptions& options = {});

// The camera the game uses: the stand-in set by SetCameraStandIn when there is one (the
// `--camera FILE` option), else the first video capture device. Null when there is neither.
std::unique_ptr<CameraSource> OpenDefaultCamera(const CameraOptions& options = {});

// The file or folder that stands in as the camera for the whole process; "" for none.
void SetCameraStandIn(const std::string& path);
const std::string& CameraStandIn();

// The first V4L2 capture device ("/dev/videoN" that can capture), or "" when there is none.
std::string FindCaptureDevice();

} // namespace plat
