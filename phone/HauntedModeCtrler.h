// The phone during black-screen and hunted modes: the glitch over the whole screen, the dark
// full-screen picture over the pages and the hunted-mode countdown over the picture (the
// message windows stay above both). It listens to the story functions' announcements and
// gives the hunted-mode timer its two texts; the story functions never call it.
#pragma once

#include "platform/engine/Component.h"

#include <memory>

namespace plat::ui {
class Canvas;
class Node;
class Text;
} // namespace plat::ui

namespace ghostline {

class FunctionsManager;

class HauntedModeCtrler : public plat::Component {
public:
    static constexpr const char* GlitchEffectName = "hauntedModeGlitch";
    float glitchAmount = 0.55f;

    plat::ui::Node* hauntedModeBG = nullptr;
    plat::ui::Node* huntedModeTimerUI = nullptr;
    plat::ui::Text* dynamicTimerTxt = nullptr;
    plat::ui::Text* staticTimerTxt = nullptr;

    // Listens to the story functions and takes on their current state.
    void Connect(FunctionsManager& story);
    bool GlitchShown() const { return glitchOn; }

protected:
    void Update() override;
    void OnDestroy() override;

private:
    void SetGlitch(bool on);
    FunctionsManager* story = nullptr;
    int glitchId = 0, backgroundId = 0, countdownId = 0;
    bool glitchOn = false;
};

// Builds the picture and the countdown under `root` (call before the message windows are
// built, so that they stay above) and connects them to the story functions.
HauntedModeCtrler& BuildHauntedModeView(plat::ui::Canvas& canvas, plat::ui::Node& root);

// The story's message windows: plain messages, the yes/no question and the haunted-mode
// warning open the phone's message windows.
void ConnectStoryWindows(FunctionsManager& story);

} // namespace ghostline
