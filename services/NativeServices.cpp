/*
 * Passes each request for a device service to the function installed for it, or answers at once
 * with a fallback when none is installed. The installed function takes over the answer callback
 * and with it the duty to call it. The fallbacks run the callback before the request returns, so
 * callers must be ready for an answer during their own call.
 */
#include "services/NativeServices.h"

#include "platform/core/Log.h"

namespace ghostline {

// Created on first use and shared by the whole program, so entries filled in once serve every
// caller.
NativeServices& NativeServices::Shared() {
    static NativeServices services;
    return services;
}

void NativeServices::PickImage(const std::string& mimeType, PathAnswer answer) const {
    if (pickImage) {
        pickImage(mimeType, std::move(answer));
        return;
    }
    plat::Log::Warning("NativeServices: no gallery; the pick counts as cancelled");
    if (answer)
        answer("");
}

void NativeServices::TakePicture(PathAnswer answer) const {
    if (takePicture) {
        takePicture(std::move(answer));
        return;
    }
    plat::Log::Warning("NativeServices: no camera page; the picture counts as cancelled");
    if (answer)
        answer("");
}

void NativeServices::CropImage(plat::Image image, const CropSettings& settings,
                               ImageAnswer answer) const {
    if (cropImage) {
        cropImage(std::move(image), settings, std::move(answer));
        return;
    }
    plat::Log::Warning("NativeServices: no crop view; the picture is used uncropped");
    if (answer)
        answer(std::move(image));
}

void NativeServices::PickDate(bool withTime, const plat::DateTime& initial,
                              DateAnswer answer) const {
    if (pickDate) {
        pickDate(withTime, initial, std::move(answer));
        return;
    }
    plat::Log::Warning("NativeServices: no date picker; the pick counts as cancelled");
    // The initial date goes back with the false, so the callback still receives a valid value.
    if (answer)
        answer(false, initial);
}

void NativeServices::ShowDialog(const std::string& title, const std::string& message,
                                ClosedAnswer closed) const {
    if (showDialog) {
        showDialog(title, message, std::move(closed));
        return;
    }
    plat::Log::Info("NativeServices: no dialog window; " + title + ": " + message);
    if (closed)
        closed();
}

} // namespace ghostline
