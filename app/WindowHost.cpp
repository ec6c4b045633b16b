#include "app/WindowHost.h"

#include "platform/audio/AudioOutput.h"
#include "platform/render/ScreenEffects.h"
#include "platform/ui/Canvas.h"
#include "school/SchoolScene.h"

namespace ghostline {

bool WindowHost::PollEvents(plat::Engine& engine) {
    if (!window->PollEvents())
        return false;
    plat::Input& input = window->GetInput();
    if (beforeFrame)
        beforeFrame(input, engine.Time().unscaledDeltaTime);
    if (input.AppPauseChanged()) {
        engine.SetPaused(input.AppPaused());
        plat::AudioOutput::SetPaused(input.AppPaused()); // no sound from a paused app
    }
    plat::ui::Canvas::SetScreenSizeAll(window->Size(), window->PixelScale());
    plat::ui::Canvas::ProcessInputAll(input);
    return !input.QuitRequested();
}

void WindowHost::Draw(plat::Engine& engine) {
    plat::Renderer& renderer = window->GetRenderer();
    const plat::Colour clear{0.06f, 0.07f, 0.09f, 1};
    renderer.BeginFrame(clear);
    const std::vector<plat::EffectPass>& effects = plat::ScreenEffects::Passes();
    if (effects.empty()) {
        SchoolScene::Draw(engine, renderer); // the 3D view, under the interface
        plat::ui::Canvas::DrawAll(renderer);
        return;
    }
    // A screen effect is in force: the 3D view and the canvases go into a target of the
    // screen's size and the target onto the screen through the passes.
    plat::Vec2 size = renderer.ViewportSize();
    if (!screenTarget.Valid() || screenTargetSize.x != size.x || screenTargetSize.y != size.y) {
        if (screenTarget.Valid())
            renderer.DestroyRenderTarget(screenTarget);
        screenTarget = renderer.CreateRenderTarget(int(size.x), int(size.y));
        screenTargetSize = size;
    }
    if (!screenTarget.Valid() || !renderer.PushTarget(screenTarget, clear)) {
        SchoolScene::Draw(engine, renderer);
        plat::ui::Canvas::DrawAll(renderer);
        return;
    }
    SchoolScene::Draw(engine, renderer);
    plat::ui::Canvas::DrawAll(renderer);
    renderer.PopTarget();
    renderer.DrawEffects(renderer.TargetTexture(screenTarget), effects,
                         plat::Rect{0, 0, size.x, size.y});
}

void WindowHost::Present() {
    window->Present();
}

} // namespace ghostline
