// What the phone's own stand-ins for the device's native services do for the layers below the
// pages: the gallery, the camera, the crop view, the date pickers and plain message windows.
// The pages of these services are built above the story functions, so the scene fills these
// in when it creates them (a seam, as StoryHooks is). Each entry says what happens while it is
// empty, so that the story still runs headless without the pages: every request calls back,
// as a cancelled one would, and no task waits forever.
#pragma once

#include "platform/image/Image.h"
#include "platform/time/DateTime.h"

#include <functional>
#include <optional>
#include <string>

namespace ghostline {

// The crop view's settings for one request.
struct CropSettings {
    bool oval = false;      // an oval selection (the portrait) or a rectangle
    double aspectRatio = 0; // width / height of the selection; 0 leaves it free
    bool transparentBackground = false;
    int resultWidth = 0; // the cropped picture is scaled to this size; 0 keeps the selection's
    int resultHeight = 0;
    double initialMargin = 0; // of each side, as a fraction of the picture
    bool showGuidelines = false;
};

struct NativeServices {
    using PathAnswer = std::function<void(const std::string& path)>; // "" for none
    using ImageAnswer = std::function<void(std::optional<plat::Image> image)>;
    using DateAnswer = std::function<void(bool success, const plat::DateTime& picked)>;
    using ClosedAnswer = std::function<void()>;

    static NativeServices& Shared();

    // The gallery: one picture of the MIME type ("image/*"); the path of the picked file, or ""
    // when the player cancels. Empty: "" at once (logged).
    std::function<void(const std::string& mimeType, PathAnswer answer)> pickImage;
    // The camera: a picture taken and written as a JPEG; its path, or "" when the player
    // cancels or there is no camera. Empty: "" at once (logged).
    std::function<void(PathAnswer answer)> takePicture;
    // The crop view on a picture; the cropped picture, or nothing when cancelled. Empty: the
    // picture uncropped (logged).
    std::function<void(plat::Image image, const CropSettings& settings, ImageAnswer answer)>
        cropImage;
    // The date-and-time picker (withTime) or the date picker, starting at `initial`; success
    // false when cancelled. Empty: cancelled at once (logged).
    std::function<void(bool withTime, const plat::DateTime& initial, DateAnswer answer)> pickDate;
    // A native dialog: a title, a message and one confirm button; `closed` runs once the
    // player has closed it. Empty: the message is logged and `closed` runs at once.
    std::function<void(const std::string& title, const std::string& message, ClosedAnswer closed)>
        showDialog;

    // Calls the entry, or answers as its empty form says.
    void PickImage(const std::string& mimeType, PathAnswer answer) const;
    void TakePicture(PathAnswer answer) const;
    void CropImage(plat::Image image, const CropSettings& settings, ImageAnswer answer) const;
    void PickDate(bool withTime, const plat::DateTime& initial, DateAnswer answer) const;
    void ShowDialog(const std::string& title, const std::string& message,
                    ClosedAnswer closed) const;
};

} // namespace ghostline
