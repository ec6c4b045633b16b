// One at a time (its managers are the single instances). A headless AR scene: the camera on a
// scripted frame source, the tracker on the game's own cards, the two AR managers with an effect
// table, and the story functions recording what the effects ask of them.
#pragma once

#include "media/ARCameraManager.h"
#include "media/AREffectManager.h"
#include "platform/ar/ARCamera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/fs/Paths.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Node.h"
#include "story/FunctionsManager.h"

#include <map>
#include <string>
#include <vector>

namespace mediatest {

// The card picture pasted at its own size on a grey frame, or the grey frame alone.
inline plat::Image CardFrame(const std::string& card) {
    plat::Image frame = plat::Image::Filled(640, 480, 90, 90, 96);
    if (card.empty())
        return frame;
    auto picture = plat::LoadImageFile(std::string(GHOSTLINE_SOURCE_DIR) + "/content/ar/cards/" +
                                       card + ".png");
    if (!picture)
        return frame;
    const int x0 = (640 - picture->width) / 2;
    for (int y = 0; y < std::min(480, picture->height); ++y)
        for (int x = 0; x < picture->width && x0 + x < 640; ++x)
            std::copy_n(picture->Pixel(x, y), 4, frame.Pixel(x0 + x, y));
    return frame;
}

struct ARScene {
    ARScene() {
        auto& managers = engine.CreateObject("Managers");
        story = &managers.AddComponent<ghostline::FunctionsManager>();
        story->hooks.setVariable = [this](const std::string& name, const plat::DynValue& v) {
            variables[name] = v;
        };
        story->hooks.playFullPageVideo = [this](const std::string& url, int, auto, bool stop,
                                                int orientation) {
            fullPageVideos.push_back(url + (stop ? " fixed" : "") +
                                     (orientation == 1 ? " portrait" : ""));
        };
        auto& ui = engine.CreateObject("ui");
        auto& canvas = ui.AddComponent<plat::ui::Canvas>();
        hint = &canvas.Root().CreateChild("Hint").AddWidget<plat::ui::Image>();
        hint->GetNode().SetActive(false);
        mask = &canvas.Root().CreateChild("Mask").AddWidget<plat::ui::Image>();

        auto& ar = engine.CreateObject("ARCamera");
        camera = &ar.AddComponent<plat::ar::ARCamera>();
        auto scripted = std::make_unique<plat::ar::ScriptedFrameSource>();
        frames = scripted.get();
        camera->source = std::move(scripted);
        tracker = &ar.AddComponent<plat::ar::ImageTargetTracker>();
        tracker->camera = camera;
        tracker->contentDir = std::string(GHOSTLINE_SOURCE_DIR) + "/content";
        tracker->targetPath = "ar/StoryCards.targets";

        cameraMgr = &ar.AddComponent<ghostline::ARCameraManager>();
        cameraMgr->arCamera = camera;
        cameraMgr->maskBottomBG = mask;
        effects = &ar.AddComponent<ghostline::AREffectManager>();
        effects->arCam = camera;
        effects->imgHint = hint;
        effects->hints = {
            {ghostline::HintType::Img, "Card01Locker", "sawLocker"},
            {ghostline::HintType::Video, "Card02Tape", ""},
            {ghostline::HintType::ARCardVideo, "Card03Mirror", "sawMirror"},
        };
        effects->goToSpecialCodeScene = [this] { ++livingRoomLoads; };
        tracker->targetRecognised.Subscribe(
            [this](const std::string& n) { effects->OnImageTargetRecognized(&n); });
        tracker->targetLost.Subscribe([this](const std::string& n) { effects->OnImageLost(&n); });
        engine.Step(dt); // start: the tracker loads, the camera reports it is ready
    }
    // Shows a card (or nothing, with "") for some frames.
    void Show(const std::string& card, int count) {
        for (int i = 0; i < count; ++i) {
            frames->Push(CardFrame(card));
            engine.Step(dt);
        }
    }
    bool Variable(const std::string& name) const {
        auto it = variables.find(name);
        return it != variables.end() && it->second == plat::DynValue(true);
    }

    plat::Engine engine;
    ghostline::FunctionsManager* story = nullptr;
    plat::ui::Image* hint = nullptr;
    plat::ui::Image* mask = nullptr;
    plat::ar::ARCamera* camera = nullptr;
    plat::ar::ScriptedFrameSource* frames = nullptr;
    plat::ar::ImageTargetTracker* tracker = nullptr;
    ghostline::ARCameraManager* cameraMgr = nullptr;
    ghostline::AREffectManager* effects = nullptr;
    std::map<std::string, plat::DynValue> variables;
    std::vector<std::string> fullPageVideos;
    int livingRoomLoads = 0;
    double dt = 1.0 / 30;
};

} // namespace mediatest
