#include "app/WindowHost.h"

#include "platform/audio/AudioOutput.h"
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
    renderer.BeginFrame(plat::Colour{0.06f, 0.07f, 0.09f, 1});
    SchoolScene::Draw(engine, renderer); // the 3D view, under the interface
    plat::ui::Canvas::DrawAll(renderer);
}

void WindowHost::Present() {
    window->Present();
}

} // namespace ghostline
