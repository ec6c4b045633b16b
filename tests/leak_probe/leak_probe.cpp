// Leaks ten SDL surfaces, as project code that forgot SDL_FreeSurface would.
#include <SDL.h>

int main() {
    SDL_SetMainReady();
    for (int i = 0; i < 10; ++i)
        (void)SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_RGBA32);
    return 0;
}
