/*
 * Shows or hides the AR picture by switching the camera's rendering and the bottom mask in
 * opposite directions. The camera's init event closes the view and its error event goes to the
 * log. Opening goes through OpenARCameraView, which also runs a held card effect.
 */
#include "media/ARCameraManager.h"

#include "media/AREffectManager.h"
#include "platform/ar/ARCamera.h"
#include "platform/core/Log.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Node.h"

namespace ghostline {

void ARCameraManager::Start() {
    if (!arCamera)
        return;
    arCamera->initialised.Subscribe([this] { OnSDKInit(); });
    arCamera->cameraError.Subscribe([this](const std::string& m) { OnCameraError(&m); });
}

void ARCameraManager::SetARCamera(bool enable) {
    if (arCamera)
        arCamera->SetRendering(enable);
    if (maskBottomBG)
        maskBottomBG->GetNode().SetActive(!enable);
}

void ARCameraManager::OnSDKInit() {
    plat::Log::Info("ar sdk init");
    SetARCamera(false); // the view starts closed
}

void ARCameraManager::OnCameraError(const std::string* message) {
    if (message)
        plat::Log::Error("ar sdk:" + *message);
}

void OpenARCameraView() {
    // The view opens first, so the held effect starts with the mask already gone.
    ARCameraManager::Instance().SetARCamera(true);
    AREffectManager::Instance().ExecutePendingAREffect();
}

} // namespace ghostline
