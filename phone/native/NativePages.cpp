/*
 * Connects the game's native-service requests to pages drawn by the game itself.
 * ConnectNativePages creates one object that carries the canvas, the host and the page
 * controllers, builds each page under the canvas root and then installs the host. From there a
 * request runs through a service entry into a page's Open, and the answer returns through the
 * callback passed along. The entries hold a pointer to the host, so OnDestroy has to empty them.
 */
#include "phone/native/NativePages.h"

#include "phone/UIUtility.h"
#include "phone/native/CameraPageCtrler.h"
#include "phone/native/CropViewCtrler.h"
#include "phone/native/DatePickerCtrler.h"
#include "phone/native/GalleryPageCtrler.h"
#include "platform/device/DeviceProbe.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/fs/Paths.h"
#include "platform/ui/Canvas.h"
#include "services/NativeServices.h"

namespace ghostline {

void NativePagesHost::Install(NativeServices& services) {
    // Kept so that OnDestroy empties the same entries; the services must outlive this host.
    installed = &services;
    // The page pointers are read when a request arrives, not here, and without a check, so they
    // must be set by then.
    services.pickImage = [this](const std::string& mimeType, NativeServices::PathAnswer answer) {
        gallery->Open(mimeType, std::move(answer));
    };
    services.takePicture = [this](NativeServices::PathAnswer answer) {
        camera->Open(std::move(answer));
    };
    services.cropImage = [this](plat::Image image, const CropSettings& settings,
                                NativeServices::ImageAnswer answer) {
        crop->Open(std::move(image), settings, std::move(answer));
    };
    services.pickDate = [this](bool withTime, const plat::DateTime& initial,
                               NativeServices::DateAnswer answer) {
        datePicker->Open(withTime, initial, std::move(answer));
    };
    // The message windows show one text: the title goes above the message.
    services.showDialog = [](const std::string& title, const std::string& message,
                             NativeServices::ClosedAnswer closed) {
        // Dialogs use no page of this host, so AnyOpen does not count them. An empty title leaves
        // the message alone, without a blank first line.
        UIUtility::ShowMessage(DialogWindowCtrler::DialogType::normal,
                               title.empty() ? message : title + "\n" + message, std::move(closed));
    };
}

bool NativePagesHost::AnyOpen() const {
    return (gallery && gallery->IsOpen()) || (camera && camera->IsOpen()) ||
           (crop && crop->IsOpen()) || (datePicker && datePicker->IsOpen());
}

void NativePagesHost::Start() {
    // The window's size reaches the phone's canvas when the scene is built; this canvas
    // follows it (later resizes reach every canvas).
    for (plat::ui::Canvas* other : plat::ui::Canvas::All())
        if (other != canvas) {
            // The first other canvas is enough; when there is none, this one keeps the size it
            // has.
            canvas->SetScreenSize(other->ScreenSize(), other->DevicePixelScale());
            break;
        }
}

void NativePagesHost::OnDestroy() {
    if (!installed)
        return;
    installed->pickImage = nullptr;
    installed->takePicture = nullptr;
    installed->cropImage = nullptr;
    installed->pickDate = nullptr;
    installed->showDialog = nullptr;
    installed = nullptr;
}

NativePagesHost& ConnectNativePages(plat::Engine& engine) {
    plat::GameObject& object = engine.CreateObject("Native Pages");
    plat::ui::Canvas& canvas = object.AddComponent<plat::ui::Canvas>();
    canvas.sortOrder = NativePagesHost::canvasSortOrder;
    NativePagesHost& host = object.AddComponent<NativePagesHost>();
    host.canvas = &canvas;
    plat::ui::Node& root = canvas.Root();

    host.gallery = &object.AddComponent<GalleryPageCtrler>();
    // The order matters to the gallery's limit: the player's own pictures claim places before the
    // samples.
    host.gallery->folders = {plat::PicturesFolder(),
                             plat::Paths::ContentDir() + "/pictures/samples"};
    host.gallery->Build(root);
    host.camera = &object.AddComponent<CameraPageCtrler>();
    host.camera->gallery = host.gallery;
    host.camera->Build(root);
    host.crop = &object.AddComponent<CropViewCtrler>();
    host.crop->Build(root);
    host.datePicker = &object.AddComponent<DatePickerCtrler>();
    host.datePicker->Build(root);
    // Installed last, when every page the entries lead to has been created and built.
    host.Install(NativeServices::Shared());
    return host;
}

} // namespace ghostline
