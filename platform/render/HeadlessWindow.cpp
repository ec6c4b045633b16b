/*
 * Runs the window protocol without a display by pairing a HeadlessRenderer with the input object.
 * Size and scale are read back from the renderer, so a Resize of it shows at once in Size.
 */
#include "platform/render/HeadlessRenderer.h"
#include "platform/render/Window.h"

namespace plat {

namespace {

// The window of headless runs: same frame protocol, no display. Input comes only from the
// Inject* calls.
class HeadlessWindow : public Window {
public:
    explicit HeadlessWindow(const WindowOptions& options)
        : renderer(Vec2{float(options.width), float(options.height)}, 1) {
        input.MakeCurrent();
    }
    bool IsHeadless() const override { return true; }
    bool PollEvents() override {
        input.BeginFrame();
        return !input.QuitRequested();
    }
    void Present() override {
        // A caller may have ended the frame itself, and then Present must not end it a second
        // time.
        if (renderer.InFrame())
            renderer.EndFrame();
    }
    Renderer& GetRenderer() override { return renderer; }
    Vec2 Size() const override { return renderer.ViewportSize(); }
    float PixelScale() const override { return renderer.PixelScale(); }
    void SetTitle(const std::string&) override {}

private:
    HeadlessRenderer renderer;
};

} // namespace

std::unique_ptr<Window> Window::CreateHeadless(const WindowOptions& options) {
    return std::make_unique<HeadlessWindow>(options);
}

} // namespace plat
