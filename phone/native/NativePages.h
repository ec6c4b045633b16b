// The phone's native-service pages on a canvas of their own above the phone's pages (as the
// device's own screens come over an app): the gallery, the camera, the crop view and the date
// pickers. ConnectNativePages builds them and fills NativeServices::Shared() with them, and
// native dialogs with the phone's message windows; the entries are emptied again when the
// pages go with their scene.
#pragma once

#include "platform/engine/Component.h"

namespace plat {
class Engine;
}
namespace plat::ui {
class Canvas;
}

namespace ghostline {

class CameraPageCtrler;
class CropViewCtrler;
class DatePickerCtrler;
class GalleryPageCtrler;
struct NativeServices;

class NativePagesHost : public plat::Component {
public:
    // Above the phone's canvas.
    static constexpr int canvasSortOrder = 100;

    plat::ui::Canvas* canvas = nullptr;
    GalleryPageCtrler* gallery = nullptr;
    CameraPageCtrler* camera = nullptr;
    CropViewCtrler* crop = nullptr;
    DatePickerCtrler* datePicker = nullptr;

    // Points the services' entries at these pages.
    void Install(NativeServices& services);
    // Whether one of the pages is showing.
    bool AnyOpen() const;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    NativeServices* installed = nullptr;
};

// Builds the pages in the active scene and installs them in NativeServices::Shared().
NativePagesHost& ConnectNativePages(plat::Engine& engine);

} // namespace ghostline
