// The welcome page: the intro video when the app starts (the long one on a save's first start,
// the short one afterwards, once per run), then the page sequence, or the 3D school for a
// player who left the game there. An intro that cannot be played ends as if it had played.
#pragma once

#include "platform/engine/Component.h"

#include <memory>
#include <string>

namespace plat {
class VideoPlayer;
}
namespace plat::ui {
class RawImage;
class UIElement;
} // namespace plat::ui

namespace ghostline {

class WelcomePageCtrler : public plat::Component {
public:
    static constexpr const char* IsInMetaSchoolKey = "isInMetaSchool";
    static constexpr const char* GoToMetaSchoolOperation = "GoToMetaSchool";

    plat::ui::UIElement* selfElement = nullptr;
    plat::VideoPlayer* videoPlayer = nullptr;
    plat::ui::RawImage* videoPlayerImg = nullptr;
    std::string shortIntroName = "IntroShort.mp4";
    std::string longIntroName = "IntroLong.mp4";
    bool skipVideo = false;

    void PlayIntroVideo();
    void ReleaseVideoResources();
    // The intro has ended (or could not play): on to the school or the page sequence.
    void OnIntroEnded();
    // The intro being played, empty when none.
    const std::string& PlayingIntro() const { return playing; }

protected:
    void Start() override;

private:
    void OnPrepared();
    bool handlersAttached = false;
    std::string playing;
};

} // namespace ghostline
