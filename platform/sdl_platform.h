// The platform on SDL2: one window drawn through an SDL renderer
// (accelerated where the desktop offers one, software otherwise), input
// read from the window's events (sdl_input.h), the system's monotonic clock,
// and timers whose ticks come back as events (sdl_timer.h).
//
// Every renderer draws the same pixels: shapes, lines and text keep to one
// pixel grid (pixel_grid.h) and reach SDL as whole pixels, and pictures
// that the renderer would turn off that grid are turned on the CPU
// (placed_picture.h).
//
// Blend modes map onto SDL's: masked draws opaque when the alpha is at least
// 0.5 and nothing below; a picture drawn masked is opaque wherever its
// filtered alpha times the alpha is at least 0.5, turned or not, and absent
// elsewhere. Solid ignores the alpha (a picture's transparent pixels are
// drawn too, but text still draws only its glyphs' pixels). Alpha, additive
// and multiplying blending weigh the source by the alpha, so multiplying
// gives dst * (1 - a + a * src); at alpha 0 they draw nothing.
//
// Left as they are, knowingly: rotation and scale turn and stretch pictures
// only; rectangles, lines, ovals and text are always drawn upright and at
// their own size, as there is no point for them to turn about. And input
// queries read the display at most once a millisecond while it is quiet
// (sdl_input.h): measured, for speed.
//
// The demo draws thousands of primitives a frame, most of them invisible or
// repeated: primitives that change no pixel never reach SDL, an opaque line
// drawn again over itself is skipped, and the rest wait to go to SDL in
// batches (sdl_batch.h), so the picture is the one drawing each alone would
// make. Everything waiting is drawn before a picture, text, clear, show or
// read-back.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pacing.h"
#include "placed_picture.h"
#include "platform.h"
#include "random.h"
#include "sdl_batch.h"
#include "sdl_drawn_lines.h"
#include "sdl_paint.h"
#include "sdl_input.h"
#include "sdl_timer.h"

namespace platform {

struct SdlDeleter {
    void operator()(SDL_Window* window) const;
    void operator()(SDL_Renderer* renderer) const;
    void operator()(SDL_Texture* texture) const;
};

template <class T>
using SdlPtr = std::unique_ptr<T, SdlDeleter>;

// A pixel as read back from the window.
struct Rgba {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;
    bool operator==(const Rgba&) const = default;
};

// The window's picture, rows top to bottom.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<Rgba> pixels;
    Rgba at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

class SdlPlatform : public Platform {
public:
    // defaultTitle: the caption of windows opened before setAppTitle.
    explicit SdlPlatform(std::string defaultTitle);
    ~SdlPlatform() override;
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    Result<Opened> openWindow(int width, int height, int depth, int refresh) override;
    void setAppTitle(std::string_view title) override;

    void setColor(int r, int g, int b) override;
    void setAlpha(float alpha) override;
    void setBlend(int mode) override;
    void setRotation(float degrees) override;
    void setScale(float x, float y) override;

    void clear() override;
    void drawRect(float x, float y, float width, float height) override;
    void drawLine(float x1, float y1, float x2, float y2) override;
    void drawOval(float x, float y, float width, float height) override;
    void drawText(float x, float y, std::string_view text) override;
    void drawImage(Image image, float x, float y, int frame) override;

    void showFrame() override;
    void showFramePaced() override;

    void setAutoMidHandle(bool on) override;
    Result<Image> loadImage(const std::string& path) override;

    int keyHits(int key) override;
    bool keyDown(int key) override;
    bool mouseDown(int button) override;
    int mouseX() override;
    int mouseY() override;

    std::uint32_t millisecs() override;
    Result<Timer> createTimer(int ticksPerSecond) override;
    int waitTimer(Timer timer) override;

    void seedRandom(int seed) override;
    double random(double a, double b) override;

    // For tests and screenshots: the open window (or none), and the picture
    // drawn so far, read back before it is shown.
    SDL_Window* window() const { return window_.get(); }
    Pixels readPixels();
    // For tests: off sends each primitive to SDL by itself as it comes,
    // repeats included, for pictures to compare with those drawn the lean
    // way (on, the default: batched, repeats skipped).
    void setLeanDrawing(bool on);

private:
    struct DrawState {
        int r = 255;
        int g = 255;
        int b = 255;
        float alpha = 1.0f;
        int blend = Masked;
        float rotation = 0.0f;  // degrees, clockwise on screen
        float scaleX = 1.0f;
        float scaleY = 1.0f;
    };

    struct LoadedImage {
        RgbaImage pixels;  // as decoded, for turning and masking on the CPU
        SdlPtr<SDL_Texture> texture;
        SdlPtr<SDL_Texture> premultiplied;  // colours weighed by alpha, for multiplying
        float handleX = 0.0f;               // pixels from the picture's top-left corner
        float handleY = 0.0f;
    };

    std::optional<Paint> primitivePaint();
    void usePaint(const Paint& paint);
    void finishPrimitives();
    void fillRects(const Paint& paint, const SDL_FRect* rects, int count);
    void drawPlaced(const LoadedImage& picture, const PicturePlace& place, const Paint& paint, PlacedAlpha alpha);
    void present();
    SdlPtr<SDL_Texture> makeTexture(const std::uint8_t* rgba, int width, int height, bool filtered);
    void buildGlyphAtlas();
    void handlePendingEvents(bool readDisplay = false);

    std::string appTitle_;
    bool videoStarted_ = false;
    // Destroyed in reverse order: textures before their renderer, the renderer before its window.
    SdlPtr<SDL_Window> window_;
    SdlPtr<SDL_Renderer> renderer_;
    SdlPtr<SDL_Texture> glyphAtlas_;
    SdlPtr<SDL_Texture> placedTexture_;  // pictures placed on the CPU are copied from it
    int placedWidth_ = 0;
    int placedHeight_ = 0;
    std::vector<LoadedImage> images_;  // Image id n is images_[n - 1]

    DrawState state_;
    std::optional<Paint> paint_;  // of state_, unless stale
    bool paintStale_ = true;
    PacedSchedule pacing_;
    bool autoMidHandle_ = false;
    bool turnsPictures_ = true;  // the renderer turns pictures on the pixel grid
    std::vector<SDL_FRect> ovalRows_;     // kept to spare an allocation per oval
    std::vector<SDL_FPoint> linePoints_;  // likewise per line, when not drawing the lean way
    PlacedPixels placed_;                 // likewise per picture placed on the CPU
    bool leanDrawing_ = true;
    PrimitiveBatch batch_;
    DrawnLines drawnLines_;
    int outputWidth_ = 0;  // pixels of the picture drawn into
    int outputHeight_ = 0;

    SdlInput input_;
    SdlTimers timers_;
    Random random_;
};

}  // namespace platform
