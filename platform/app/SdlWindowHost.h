// A plain SDL window in phone portrait that clears to a colour: the windowed host of the
// frame loop until a scene draws its own frame.
#pragma once

#include "platform/app/AppLoop.h"

#include <memory>
#include <string>

struct SDL_Window;
struct SDL_Renderer;

namespace plat {

class SdlWindowHost final : public FrameHost {
public:
    // Empty when no window could be opened (the error is logged).
    static std::unique_ptr<SdlWindowHost> Open(const std::string& title, int width = 405,
                                               int height = 720);
    ~SdlWindowHost() override;

    bool PollEvents(Engine& engine) override;
    void Present() override;
    bool IsHeadless() const override { return false; }

private:
    SdlWindowHost() = default;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
};

} // namespace plat
