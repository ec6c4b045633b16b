// A cross-fade from one image to another (items viewed in the 3D school): the new image fades
// in over the old, which is then disabled; with autoClose the view ends after a while and both
// images return to how they were.
#pragma once

#include "platform/engine/Component.h"
#include "platform/routine/Routine.h"
#include "platform/routine/Scheduler.h"
#include "platform/ui/Event.h"

#include <functional>
#include <string>
#include <vector>

namespace plat::ui {
class Node;
class Image;
} // namespace plat::ui

namespace ghostline {

class ImageFader : public plat::Component {
public:
    // Ends the player's item view (the school scene sets it).
    static inline std::function<void()> disableItemView;

    plat::ui::Node* srcRootObj = nullptr;
    plat::ui::Image* srcImg = nullptr;
    plat::ui::Image* dstImg = nullptr;
    float delay = 0;
    float fadeDuration = 0.3f;
    float sustainDuration = 1;
    bool autoClose = false;
    // The sound played as the fade begins (stops a playing one first).
    std::function<void()> soundEffect;
    plat::ui::UIEvent<> fadeEndEvent;

    bool isFading = false;
    bool hasFaded = false;
    bool oldSrcImgState = false, oldDstImgState = false;
    float oldSrcAlpha = 1, oldDstAlpha = 1;

    // Remembers the images' states to restore (done when the component starts).
    void RememberState();
    void StartFading();
    void RecoverOldState();

protected:
    void Start() override { RememberState(); }

private:
    plat::Routine Fade();
    void RestoreImages();
    plat::RoutineHandle fading;
    bool remembered = false;
};

// The loading text shown while a scene loads: the loading term in the current language with
// one to five full stops, one step every 0.4 s.
class LoadingAnimation : public plat::Component {
public:
    std::vector<std::string> loadingTxts;
    plat::ui::Node* loadingLabel = nullptr; // a node with a Text
    int curAnimFrameIndex = 0;
    std::string shown;

    void StartLoadingAnim();
    void StopLoadingAnim();

protected:
    void Start() override { BuildTexts(); }
    void OnDestroy() override { StopLoadingAnim(); }

private:
    void BuildTexts();
    plat::Routine Animate();
    plat::RoutineHandle anim;
    bool builtFromTerm = false;
};

} // namespace ghostline
