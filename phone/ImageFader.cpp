/*
 * Runs two timed effects as routines: a cross-fade between two images and a loading label with a
 * growing row of dots. StartFading records the images' first state, then Fade waits, moves both
 * alphas frame by frame and, with autoClose, ends the item view and restores the images. Restoring
 * also clears hasFaded, and until then the same fader refuses to start again. The loading texts
 * are looped until the routine is stopped.
 */
#include "phone/ImageFader.h"

#include "phone/LocalizedText.h"
#include "platform/engine/Engine.h"
#include "platform/localization/Localization.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Node.h"
#include "platform/ui/Text.h"

namespace ghostline {

namespace {
void SetAlpha(plat::ui::Image* img, float a) {
    if (img)
        img->SetColor(img->GetColor().WithAlpha(a));
}
} // namespace

// Both Start and StartFading come here, and only the first call records. Recording again after a
// fade would store the faded state as the one to restore.
void ImageFader::RememberState() {
    if (remembered)
        return;
    remembered = true;
    if (srcImg) {
        oldSrcImgState = srcImg->IsEnabled();
        oldSrcAlpha = srcImg->GetColor().a;
    }
    if (dstImg) {
        oldDstImgState = dstImg->IsEnabled();
        oldDstAlpha = dstImg->GetColor().a;
    }
}

void ImageFader::StartFading() {
    if (!srcImg || !dstImg || isFading || hasFaded)
        return;
    RememberState();
    isFading = true;
    hasFaded = true;
    if (srcRootObj)
        srcRootObj->SetActive(true);
    fading.Stop();
    fading = StartRoutine(Fade());
}

plat::Routine ImageFader::Fade() {
    if (delay > 0)
        co_await plat::WaitForSeconds(delay);
    if (soundEffect)
        soundEffect();
    srcImg->SetEnabled(true);
    dstImg->SetEnabled(true);
    double t = 0;
    while (t < fadeDuration) {
        // With fadeDuration 0.3 and t at 0.15, f is 0.5 and both images have alpha 0.5. A duration
        // of 0 skips the loop and goes straight to the end state.
        float f = float(t / fadeDuration);
        SetAlpha(dstImg, f);
        SetAlpha(srcImg, 1 - f);
        co_await plat::WaitFrames(1);
        t += GetEngine().Time().deltaTime;
    }
    // The loop ends before f reaches 1, so the final alpha is set here.
    SetAlpha(dstImg, 1);
    srcImg->SetEnabled(false);
    if (autoClose) {
        if (sustainDuration > 0)
            co_await plat::WaitForSeconds(sustainDuration);
        if (disableItemView)
            disableItemView();
        RestoreImages(); // not RecoverOldState: this routine must not stop itself
    }
    fadeEndEvent.Invoke();
    isFading = false;
}

void ImageFader::RecoverOldState() {
    fading.Stop();
    RestoreImages();
}

void ImageFader::RestoreImages() {
    isFading = false;
    hasFaded = false;
    if (srcImg) {
        srcImg->SetEnabled(oldSrcImgState);
        SetAlpha(srcImg, oldSrcAlpha);
    }
    if (dstImg) {
        dstImg->SetEnabled(oldDstImgState);
        SetAlpha(dstImg, oldDstAlpha);
    }
}

void LoadingAnimation::BuildTexts() {
    if (!loadingTxts.empty() && !builtFromTerm)
        return; // set by the scene
    // In the language of the moment: the player may have changed it since the last load.
    loadingTxts.clear();
    builtFromTerm = true;
    std::string text = plat::Localization::Shared().Translate(InterfaceTerms::LoadingLabel);
    for (int i = 0; i < 5; ++i) {
        text += ".";
        loadingTxts.push_back(text);
    }
}

void LoadingAnimation::StartLoadingAnim() {
    BuildTexts();
    anim.Stop();
    anim = StartRoutine(Animate());
}

void LoadingAnimation::StopLoadingAnim() {
    anim.Stop();
}

plat::Routine LoadingAnimation::Animate() {
    for (;;) {
        shown = loadingTxts[size_t(curAnimFrameIndex)];
        if (loadingLabel)
            if (auto* t = loadingLabel->GetWidget<plat::ui::Text>())
                t->SetText(shown);
        // Wraps from the last text to the first, 4 to 0 with the five built ones. The index is
        // kept over a stop, so a restart goes on from there.
        curAnimFrameIndex = (curAnimFrameIndex + 1) % int(loadingTxts.size());
        co_await plat::WaitForSecondsRealtime(0.4);
    }
}

} // namespace ghostline
