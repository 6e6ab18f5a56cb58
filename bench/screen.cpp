#include "bench/screen.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <iostream>

#include "demo/entry.h"

namespace bench {

namespace {

// "accelerated" says only that SDL's renderer runs on OpenGL; the GL
// driver's own name tells whether that is a GPU or Mesa's software one.
std::string glRenderer() {
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int GlRendererName = 0x1F01;  // GL_RENDERER
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString != nullptr ? getString(GlRendererName) : nullptr;
    return name != nullptr ? reinterpret_cast<const char*>(name) : "unknown";
}

std::string describe(SDL_Window* window) {
    std::string description = std::string("video ") + SDL_GetCurrentVideoDriver() + ", renderer ";
    SDL_RendererInfo info{};
    SDL_Renderer* renderer = SDL_GetRenderer(window);
    if (renderer == nullptr || SDL_GetRendererInfo(renderer, &info) != 0) return description + "unknown";
    description += info.name;
    if (std::string(info.name).starts_with("opengl")) description += " on " + glRenderer();
    return description;
}

std::unique_ptr<Screen> open() {
    // No overwrite: someone may want to measure on a real display.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    auto screen = std::make_unique<Screen>();
    const auto window = screen->sdl.openWindow(demo::WindowWidth, demo::WindowHeight, 0, 60);
    if (!window.ok()) {
        std::cerr << "bench: cannot open the offscreen window: " << window.error << "\n";
        std::exit(1);
    }
    screen->sdl.setAutoMidHandle(true);
    const auto picture = screen->sdl.loadImage(BOX_PICTURE);
    if (!picture.ok()) {
        std::cerr << "bench: " << picture.error << "\n";
        std::exit(1);
    }
    screen->picture = picture.value;
    screen->description = describe(screen->sdl.window());
    return screen;
}

}  // namespace

Screen& TheScreen() {
    static const std::unique_ptr<Screen> screen = open();
    return *screen;
}

}  // namespace bench
