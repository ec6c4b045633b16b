#include "app/scene/ARScene.h"

#include "story/StoryOperations.h"

#include "media/ARCameraManager.h"
#include "media/ARCameraView.h"
#include "media/ARCardVideoCtrler.h"
#include "media/AREffectManager.h"
#include "media/SplitStreamingAssets.h"
#include "platform/ar/ARCamera.h"
#include "platform/core/Log.h"
#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/fs/Paths.h"
#include "platform/video/VideoPlayer.h"
#include "story/FunctionsManager.h"

namespace ghostline {

namespace {

// The story operation that loads the living room, registered by the 3D scenes' entry (the
// name of StoryOperations::GoToSpecialCodeScene there).

// The card videos' player lives on an object of the phone's scene, the story functions on
// the kept managers: when the scene goes (into a 3D scene), they must let go of it.
class CardVideoPlayerRelease : public plat::Component {
public:
    plat::VideoPlayer* player = nullptr;

protected:
    void OnDestroy() override {
        if (FunctionsManager* story = FunctionsManager::GetInstanceDirectly())
            story->ForgetARVideoPlayer(player);
    }
};

// The printed cards of content/ar and what each does.
std::vector<ARHint> CardEffects() {
    return {
        {HintType::Img, "Card01Locker", "ARLockerSeen"},
        {HintType::Video, "Card02Tape", "ARTapeSeen"},
        {HintType::ARCardVideo, "Card03Mirror", "ARMirrorSeen"},
    };
}

} // namespace

AREffectManager& AddCardEffects(plat::GameObject& owner) {
    AREffectManager& effects = owner.AddComponent<AREffectManager>();
    effects.hints = CardEffects();
    effects.goToSpecialCodeScene = [] {
        if (!FunctionsManager::Instance().SendToManager(StoryOperations::GoToSpecialCodeScene))
            plat::Log::Info("ar: no living-room scene in this build");
    };
    FunctionsManager& story = FunctionsManager::Instance();
    if (!story.arVideoPlayer) {
        story.arVideoPlayer = &owner.AddComponent<plat::VideoPlayer>();
        story.arVideoPlayer->isLooping = true;
        owner.AddComponent<CardVideoPlayerRelease>().player = story.arVideoPlayer;
    }
    return effects;
}

ARSceneParts ConnectARCamera(plat::Engine& engine, std::unique_ptr<plat::ar::FrameSource> source) {
    ARSceneParts parts;
    plat::GameObject& ar = engine.CreateObject("ARCamera");
    parts.object = &ar;
    ar.SetActive(false); // everything set before it wakes (the copy runs on waking)
    parts.camera = &ar.AddComponent<plat::ar::ARCamera>();
    parts.camera->source = std::move(source);
    parts.tracker = &ar.AddComponent<plat::ar::ImageTargetTracker>();
    parts.tracker->camera = parts.camera;
    parts.tracker->contentDir = plat::Paths::ContentDir();
    parts.tracker->targetPath = "ar/StoryCards.targets";
    parts.tracker->featureDir = SplitStreamingAssets::DefaultCachePath() + "/ar-features";
    ar.AddComponent<SplitStreamingAssets>();

    parts.cameraManager = &ar.AddComponent<ARCameraManager>();
    parts.cameraManager->arCamera = parts.camera;
    parts.effects = &AddCardEffects(ar);
    AREffectManager* effects = parts.effects;
    effects->arCam = parts.camera;
    parts.tracker->targetRecognised.Subscribe(
        [effects](const std::string& name) { effects->OnImageTargetRecognized(&name); });
    parts.tracker->targetLost.Subscribe(
        [effects](const std::string& name) { effects->OnImageLost(&name); });

    FunctionsManager& story = FunctionsManager::Instance();
    auto& cardVideo = ar.AddComponent<ARCardVideoCtrler>();
    cardVideo.arCamera = parts.camera;
    cardVideo.tracker = parts.tracker;
    cardVideo.player = story.arVideoPlayer;
    cardVideo.effects = effects;
    ar.SetActive(true);
    return parts;
}

void AttachARCameraView(ARSceneParts& parts, plat::ui::Node& parent) {
    ARCameraView view = BuildARCameraView(parent);
    parts.cameraManager->maskBottomBG = view.maskBottomBG;
    parts.effects->imgHint = view.imgHint;
    auto& ctrler = parts.object->AddComponent<ARCameraViewCtrler>();
    ctrler.camera = parts.camera;
    ctrler.cameraImage = view.cameraImage;
}

} // namespace ghostline
