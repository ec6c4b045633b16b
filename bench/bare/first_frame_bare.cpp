// The least a process can do to show text in a window: SDL with an OpenGL 3.3 core context,
// the font opened with SDL_ttf, one line rendered and uploaded, one frame presented. The
// game's start-up is measured against this (BM_FirstFrame_WholeProcess).
//
// usage: first-frame-bare FONT_FILE [FACE_INDEX]
#include <SDL.h>
#include <SDL_opengl.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: first-frame-bare FONT_FILE [FACE_INDEX]\n");
        return 2;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0)
        return 1;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          405, 720, SDL_WINDOW_OPENGL);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    TTF_Font* font = TTF_OpenFontIndex(argv[1], 28, argc > 2 ? std::atol(argv[2]) : 0);
    if (!context || !font)
        return 1;
    SDL_Surface* line = TTF_RenderUTF8_Blended(font, "今天放學後，我們在圖書館門口見面吧。",
                                               SDL_Color{0, 0, 0, 255});
    SDL_Surface* rgba =
        line ? SDL_ConvertSurfaceFormat(line, SDL_PIXELFORMAT_ABGR8888, 0) : nullptr;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    if (rgba)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rgba->w, rgba->h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     rgba->pixels);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
    glFinish();
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(line);
    TTF_CloseFont(font);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    TTF_Quit();
    SDL_Quit();
    return 0;
}
