// One picture file, or a folder of pictures, standing in as the camera: the camera looks at a
// still scene, so the same picture comes again `pictureRate` times a second; a folder's
// pictures (sorted by name) each stay `secondsPerPicture` and then the next comes, in a loop.
#pragma once

#include "platform/camera/CameraSource.h"

#include <vector>

namespace plat {

class PictureCamera : public CameraSource {
public:
    // Picture files, in the order shown; `what` is the file or folder named, for Describe.
    PictureCamera(std::string what, std::vector<std::string> files, const CameraOptions& options);

    Kind GetKind() const override { return Kind::Pictures; }
    State GetState() const override { return problem.empty() ? State::Running : State::Failed; }
    std::string Problem() const override { return problem; }
    std::string Describe() const override { return "pictures " + what; }
    bool Poll(double unscaledDelta) override;

    // The picture files of a folder that a camera stand-in shows, sorted by name.
    static std::vector<std::string> PicturesIn(const std::string& folder);

private:
    bool Show(size_t index);

    std::string what;
    std::vector<std::string> files;
    CameraOptions options;
    std::string problem;
    size_t current = 0;
    bool loaded = false;
    double sinceFrame = 0;
    double sincePicture = 0;
    Image picture;
};

} // namespace plat
