/*
 * Decides what a recognised card does: its effect runs at once while the camera renders, otherwise
 * its name is held for ExecutePendingAREffect. The effect's row is found by target name in
 * `hints`. `trackingTargets` blocks a repeat until OnImageLost removes the name; special-code
 * cards bypass that set. Videos and dialogue variables go through FunctionsManager, while the
 * picture hint is faded in by a routine here.
 */
#include "media/AREffectManager.h"

#include "foundation/ResourcesManager.h"
#include "narrative/DialogVariables.h"
#include "platform/ar/ARCamera.h"
#include "platform/core/Log.h"
#include "platform/routine/Routine.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Node.h"
#include "story/FunctionsManager.h"

namespace ghostline {

namespace {

// Fades the hint in over `seconds` of game time, one step a frame; it then stays.
plat::Routine FadeIn(plat::ui::Image* hint, float seconds) {
    hint->GetNode().SetActive(true);
    plat::Colour c = hint->GetColor();
    c.a = 0;
    hint->SetColor(c);
    double timer = 0;
    while (timer < seconds) {
        co_await plat::WaitFrames(1);
        timer += plat::Engine::Current().Time().deltaTime;
        c = hint->GetColor();
        // With `seconds` at 2, half a second of game time gives an alpha of 0.25; the cap holds a
        // last step that overshoots at 1.
        c.a = float(std::min(1.0, timer / seconds));
        hint->SetColor(c);
    }
    // Reached without any wait when `seconds` is zero or less, so the hint is then opaque at once.
    c = hint->GetColor();
    c.a = 1;
    hint->SetColor(c);
}

} // namespace

void AREffectManager::Awake() {
    if (!SingletonAwake())
        return;
    // The school scene taking over in a full switch: from then on cards are only remembered.
    sceneChangedId = GetEngine().OnActiveSceneChanged([this](const std::string& previous,
                                                             plat::Scene& next) {
        // Counts as a full switch only if there was no previous scene or it can no longer be
        // found; a scene opened beside one still loaded leaves the flag alone. Nothing in this
        // class sets the flag back.
        if (next.Name() == SchoolSceneName && (previous.empty() || !GetEngine().GetScene(previous)))
            isSwitchingToMetaSchool = true;
    });
}

void AREffectManager::OnDestroy() {
    if (sceneChangedId)
        GetEngine().RemoveActiveSceneChanged(sceneChangedId);
    SceneSingleton::OnDestroy();
}

void AREffectManager::OnImageTargetRecognized(const std::string* targetName) {
    if (!targetName)
        return;
    if (arCam && arCam->IsRendering() && !isSwitchingToMetaSchool)
        ExeAREffect(*targetName);
    else
        lastNotExeImgTargetName = *targetName;
}

void AREffectManager::ExecutePendingAREffect() {
    if (!lastNotExeImgTargetName)
        return;
    // Taken out and cleared before it runs, so a name is run once and one held during the effect
    // is not wiped.
    std::string name = std::move(*lastNotExeImgTargetName);
    lastNotExeImgTargetName.reset();
    ExeAREffect(name);
}

void AREffectManager::ExeAREffect(const std::string& imageName) {
    // Tested before the tracking set and the table, so such a card needs no row and leaves no
    // entry behind.
    if (imageName.find(SpecialCodeMark) != std::string::npos) {
        if (goToSpecialCodeScene)
            goToSpecialCodeScene();
        else
            plat::Log::Info("ar: no living-room scene to go to for " + imageName);
        return;
    }
    // `second` is false when the name is already in the set, which means this sighting has had its
    // turn.
    if (!trackingTargets.insert(imageName).second)
        return;
    auto row = std::find_if(hints.begin(), hints.end(),
                            [&](const ARHint& h) { return h.targetName == imageName; });
    if (row == hints.end())
        return;
    // A target named "Cat" gives "Cat_AR", and "Cat_AR.mp4" for either kind of video.
    const std::string base = row->targetName + "_AR";
    switch (row->type) {
    case HintType::Img:
        if (imgHint) {
            if (auto picture = ResourcesManager::LoadImage(base))
                imgHint->SetSprite(plat::ui::Sprite{plat::ui::Texture::Make(*picture)});
            else
                plat::Log::Error("ar: no hint picture " + base);
            // The tag keeps a second fade from starting while one runs, so two routines do not
            // write the same alpha.
            StartRoutine(ShowHintTag, plat::TagRule::DropIfRunning, FadeIn(imgHint, duration));
        }
        SetVariableTrue(DialogVariables::arTriggered);
        break;
    case HintType::Video:
        FunctionsManager::Instance().PlayFullPageVideo(
            FunctionsManager::GetStreamingAssetURL(base + ".mp4"), 0, nullptr, true, 1);
        SetVariableTrue(DialogVariables::arTriggered);
        break;
    case HintType::ARCardVideo:
        // ARCardVideoCtrler reads this name to find the card's pose, so it is set before playback
        // is asked for.
        arCardVideoTarget = imageName;
        FunctionsManager::Instance().PlayARCardVideo(base + ".mp4");
        break;
    }
    // Comes on top of the general variable set for pictures and full-page videos; a card video
    // sets only this one.
    if (!row->dialogVarName.empty())
        SetVariableTrue(row->dialogVarName);
}

void AREffectManager::OnImageLost(const std::string* targetName) {
    if (!targetName)
        return;
    // A held card that goes out of sight is forgotten, so opening the view later does not run it.
    if (lastNotExeImgTargetName == *targetName)
        lastNotExeImgTargetName.reset();
    const bool hasRow = std::any_of(hints.begin(), hints.end(),
                                    [&](const ARHint& h) { return h.targetName == *targetName; });
    if (hasRow && imgHint)
        imgHint->GetNode().SetActive(false);
    trackingTargets.erase(*targetName);
}

void AREffectManager::SetVariableTrue(const std::string& name) {
    FunctionsManager& story = FunctionsManager::Instance();
    if (story.hooks.setVariable)
        story.hooks.setVariable(name, true);
    else
        plat::Log::Info("ar: no dialogue variables; " + name + " not set");
}

} // namespace ghostline
