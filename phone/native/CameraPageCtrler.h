// The camera: a live preview of the camera's pictures and a shutter. The shutter saves the
// newest picture, its longest side limited to maxImageSize, as a JPEG and answers its path.
// Without a camera (or when it fails) the page says so and offers the gallery, whose answer
// then goes to the same request.
#pragma once

#include "phone/native/NativePageKit.h"
#include "platform/camera/CameraSource.h"
#include "platform/engine/Component.h"

#include <functional>
#include <memory>
#include <string>

namespace plat {
class CameraFeed;
class Image;
} // namespace plat
namespace plat::ui {
class Node;
class RawImage;
class Text;
class Texture;
class UIButton;
} // namespace plat::ui

namespace ghostline {

class GalleryPageCtrler;

class CameraPageCtrler : public plat::Component {
public:
    using PathAnswer = std::function<void(const std::string& path)>;

    int maxImageSize = 1024;
    // Where pictures are written; the data folder's "camera" folder when empty.
    std::string saveFolder;
    // Opens the camera each time the page opens (the default camera unless replaced).
    std::function<std::unique_ptr<plat::CameraSource>()> openCamera = [] {
        return plat::OpenDefaultCamera();
    };
    GalleryPageCtrler* gallery = nullptr;

    native::PageParts parts;
    plat::ui::Node* previewArea = nullptr;
    plat::ui::RawImage* preview = nullptr;
    plat::ui::Text* statusLabel = nullptr; // "starting", or that there is no camera
    plat::ui::UIButton* shutterButton = nullptr;
    plat::ui::UIButton* galleryButton = nullptr;
    plat::CameraFeed* feed = nullptr; // on this component's object; made by Build

    void Build(plat::ui::Node& parent);

    // Shows the page and starts the camera; `answer` gets the saved picture's path, or ""
    // when cancelled. A request while one waits cancels the earlier one.
    void Open(PathAnswer answer);
    // Saves the newest picture and answers; does nothing before the first picture.
    void Shutter();
    void Cancel();
    // Hands the request over to the gallery.
    void OpenGallery();

    bool IsOpen() const;
    bool HasCamera() const { return cameraShown; }

private:
    void OnFrame(const plat::Image& frame);
    void ShowNoCamera();
    void Close(const std::string& path);
    std::string NextFileName() const;

    PathAnswer pending;
    std::shared_ptr<plat::ui::Texture> texture;
    bool cameraShown = false;
};

} // namespace ghostline
