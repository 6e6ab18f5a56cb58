#include "start.h"

#include <SDL2/SDL.h>

#include <filesystem>
#include <iostream>
#include <system_error>

#include "sdl_platform.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

// Where this program's file lies, as exactly as the system tells it; empty
// when nothing does.
fs::path executablePath(int argc, char** argv) {
    std::error_code error;
    fs::path path = fs::read_symlink("/proc/self/exe", error);
    if (!error) return path;
    if (char* base = SDL_GetBasePath()) {
        path = base;
        SDL_free(base);
        if (argc > 0 && argv[0] != nullptr) path /= fs::path(argv[0]).filename();
        return path;
    }
    if (argc > 0 && argv[0] != nullptr) return fs::absolute(argv[0], error);
    return {};
}

}  // namespace

int start(int argc, char** argv, Entry entry) {
    const fs::path program = executablePath(argc, argv);
    // Relative file names, the program's pictures among them, are read from there.
    std::error_code error;
    if (program.has_parent_path()) fs::current_path(program.parent_path(), error);
    if (!program.has_parent_path()) {
        std::cerr << "warning: cannot tell which directory holds this program; "
                     "files beside it will not be found\n";
    } else if (error) {
        std::cerr << "warning: cannot work from " << program.parent_path().string() << ": " << error.message()
                  << "; files beside the program will not be found\n";
    }

    int status = 0;
    {
        SdlPlatform platform(program.filename().string());
        status = entry(platform);
    }
    SDL_Quit();
    return status;
}

}  // namespace platform
