/*
 * Opens an SDL window with a renderer, turns its events into pausing and quitting, and clears the
 * window on each Present. Open starts the SDL subsystems and the destructor quits them, so the two
 * calls stay paired for each host.
 */
#include "platform/app/SdlWindowHost.h"

#include "platform/core/Log.h"

#include <SDL.h>

namespace plat {

std::unique_ptr<SdlWindowHost> SdlWindowHost::Open(const std::string& title, int width,
                                                   int height) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Error(std::string("cannot start the video system: ") + SDL_GetError());
        return nullptr;
    }
    // From here on the host owns what was started: an early return destroys it, and its destructor
    // quits the subsystems. The private constructor is out of reach of make_unique.
    std::unique_ptr<SdlWindowHost> host(new SdlWindowHost());
    host->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    width, height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!host->window) {
        Log::Error(std::string("cannot open the window: ") + SDL_GetError());
        return nullptr;
    }
    host->renderer = SDL_CreateRenderer(host->window, -1, SDL_RENDERER_PRESENTVSYNC);
    // The second try draws in software. If that fails as well, the host is still returned and
    // Present does nothing.
    if (!host->renderer)
        host->renderer = SDL_CreateRenderer(host->window, -1, SDL_RENDERER_SOFTWARE);
    return host;
}

SdlWindowHost::~SdlWindowHost() {
    // The renderer draws into the window, so it goes first.
    if (renderer)
        SDL_DestroyRenderer(renderer);
    if (window)
        SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool SdlWindowHost::PollEvents(Engine& engine) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            // Events queued behind the quit stay unread, as the frame loop ends on false.
            return false;
        case SDL_APP_WILLENTERBACKGROUND:
            engine.SetPaused(true);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            engine.SetPaused(false);
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_MINIMIZED)
                engine.SetPaused(true);
            else if (e.window.event == SDL_WINDOWEVENT_RESTORED)
                engine.SetPaused(false);
            break;
        default:
            break;
        }
    }
    return true;
}

void SdlWindowHost::Present() {
    if (!renderer)
        return;
    SDL_SetRenderDrawColor(renderer, 16, 18, 24, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
}

} // namespace plat
