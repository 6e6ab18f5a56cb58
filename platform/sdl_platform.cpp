#include "sdl_platform.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "clock.h"
#include "font.h"
#include "png_loader.h"
#include "sdl_line.h"
#include "sdl_oval.h"
#include "sdl_paint.h"
#include "sdl_video.h"

namespace platform {

void SdlDeleter::operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
void SdlDeleter::operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
void SdlDeleter::operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }

namespace {

// The glyph atlas holds every char value in a 16 by 16 grid of cells.
constexpr int AtlasColumns = 16;

SDL_Rect glyphCell(char c) {
    const int index = static_cast<unsigned char>(c);
    return {index % AtlasColumns * GlyphWidth, index / AtlasColumns * GlyphHeight, GlyphWidth, GlyphHeight};
}

}  // namespace

SdlPlatform::SdlPlatform(std::string defaultTitle) : appTitle_(std::move(defaultTitle)) {
    // SDL would turn Ctrl+C into a quit event, which the program ignores:
    // leave the signal to end the program as it does any other.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
}

SdlPlatform::~SdlPlatform() {
    images_.clear();
    glyphAtlas_.reset();
    renderer_.reset();
    window_.reset();
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// --- Window ------------------------------------------------------------------

Result<Opened> SdlPlatform::openWindow(int width, int height, int depth, int refresh) {
    if (window_) return {{}, "a window is already open"};
    if (!videoStarted_) {
        std::string reason = startVideo();
        if (!reason.empty()) return {{}, std::move(reason)};
        videoStarted_ = true;
        input_.start();
        // Typing goes to keys, never to an input method.
        SDL_StopTextInput();
    }

    const Uint32 flags = depth == 0 ? 0 : SDL_WINDOW_FULLSCREEN;
    window_.reset(
        SDL_CreateWindow(appTitle_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags));
    if (!window_) return {{}, SDL_GetError()};

    // Lines are drawn point by point on the CPU, so every renderer draws the
    // same pixels, the last one included.
    SDL_SetHint(SDL_HINT_RENDER_LINE_METHOD, "1");
    renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_ACCELERATED));
    if (!renderer_) renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE));
    if (!renderer_) {
        std::string reason = SDL_GetError();
        window_.reset();
        return {{}, std::move(reason)};
    }

    buildGlyphAtlas();
    SDL_GetRendererOutputSize(renderer_.get(), &outputWidth_, &outputHeight_);
    state_ = {};
    pacing_ = PacedSchedule(millisecs(), refresh);
    int mouseX = 0;
    int mouseY = 0;
    SDL_GetMouseState(&mouseX, &mouseY);
    input_.setMouse(mouseX, mouseY);
    return {};
}

void SdlPlatform::setAppTitle(std::string_view title) { appTitle_ = title; }

// --- Drawing state -------------------------------------------------------------

void SdlPlatform::setColor(int r, int g, int b) {
    state_.r = std::clamp(r, 0, 255);
    state_.g = std::clamp(g, 0, 255);
    state_.b = std::clamp(b, 0, 255);
}

void SdlPlatform::setAlpha(float alpha) { state_.alpha = alpha; }
void SdlPlatform::setBlend(int mode) { state_.blend = mode; }
void SdlPlatform::setRotation(float degrees) { state_.rotation = degrees; }

void SdlPlatform::setScale(float x, float y) {
    state_.scaleX = x;
    state_.scaleY = y;
}

// --- Primitives ----------------------------------------------------------------

std::optional<Paint> SdlPlatform::primitivePaint() const {
    if (!renderer_) return std::nullopt;
    const Blending blending = blendingFor(state_.blend, state_.alpha);
    if (!blending.visible) return std::nullopt;
    return Paint{blending.mode, static_cast<Uint8>(state_.r), static_cast<Uint8>(state_.g),
                 static_cast<Uint8>(state_.b), blending.alpha};
}

void SdlPlatform::usePaint(const Paint& paint) {
    SDL_SetRenderDrawBlendMode(renderer_.get(), paint.mode);
    SDL_SetRenderDrawColor(renderer_.get(), paint.r, paint.g, paint.b, paint.alpha);
}

// Before anything but a primitive reaches the picture, or the picture is
// shown or read: what waits is drawn, and as that other drawing may cover
// any line, no line counts as drawn any more.
void SdlPlatform::finishPrimitives() {
    if (renderer_) batch_.flush(renderer_.get());
    drawnLines_.forget();
}

void SdlPlatform::setLeanDrawing(bool on) {
    finishPrimitives();
    leanDrawing_ = on;
}

void SdlPlatform::clear() {
    if (!renderer_) return;
    finishPrimitives();
    SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
    SDL_RenderClear(renderer_.get());
}

void SdlPlatform::drawRect(float x, float y, float width, float height) {
    const std::optional<Paint> paint = primitivePaint();
    if (!paint) return;
    const SDL_FRect rect{x, y, width, height};
    if (!leanDrawing_) {
        usePaint(*paint);
        SDL_RenderFillRectF(renderer_.get(), &rect);
        return;
    }
    drawnLines_.forget();
    batch_.addRect(renderer_.get(), *paint, rect);
}

void SdlPlatform::drawLine(float x1, float y1, float x2, float y2) {
    const std::optional<Paint> paint = primitivePaint();
    if (!paint) return;
    if (!leanDrawing_) {
        usePaint(*paint);
        SDL_RenderDrawLineF(renderer_.get(), x1, y1, x2, y2);
        return;
    }
    if (drawnLines_.repeats(*paint, {x1, y1, x2, y2})) return;
    if (const std::optional<SDL_FRect> rect = straightLine(x1, y1, x2, y2)) {
        batch_.addRect(renderer_.get(), *paint, *rect);
        return;
    }
    std::vector<SDL_FPoint>& points = batch_.pointsFor(renderer_.get(), *paint);
    if (!appendSlantedLine(x1, y1, x2, y2, outputWidth_, outputHeight_, points)) {
        batch_.flush(renderer_.get());
        usePaint(*paint);
        SDL_RenderDrawLineF(renderer_.get(), x1, y1, x2, y2);
    }
}

void SdlPlatform::drawOval(float x, float y, float width, float height) {
    const std::optional<Paint> paint = primitivePaint();
    if (!paint) return;
    ovalRows(x, y, width, height, ovalRows_);
    if (ovalRows_.empty()) return;
    if (!leanDrawing_) {
        usePaint(*paint);
        SDL_RenderFillRectsF(renderer_.get(), ovalRows_.data(), static_cast<int>(ovalRows_.size()));
        return;
    }
    drawnLines_.forget();
    batch_.addRects(renderer_.get(), *paint, ovalRows_);
}

void SdlPlatform::drawText(float x, float y, std::string_view text) {
    if (!renderer_ || !glyphAtlas_) return;
    Blending blending = blendingFor(state_.blend, state_.alpha);
    if (!blending.visible) return;
    finishPrimitives();
    // A glyph's blank pixels are no part of it, even when drawing solid.
    if (blending.mode == SDL_BLENDMODE_NONE) blending.mode = SDL_BLENDMODE_BLEND;
    SDL_Texture* atlas = glyphAtlas_.get();
    SDL_SetTextureBlendMode(atlas, blending.mode);
    SDL_SetTextureColorMod(atlas, static_cast<Uint8>(state_.r), static_cast<Uint8>(state_.g),
                           static_cast<Uint8>(state_.b));
    SDL_SetTextureAlphaMod(atlas, blending.alpha);
    float left = x;
    for (const char c : text) {
        const SDL_Rect cell = glyphCell(c);
        const SDL_FRect place{left, y, static_cast<float>(GlyphWidth), static_cast<float>(GlyphHeight)};
        SDL_RenderCopyF(renderer_.get(), atlas, &cell, &place);
        left += static_cast<float>(GlyphWidth);
    }
}

void SdlPlatform::drawImage(Image image, float x, float y, int /*frame: images hold one*/) {
    if (!renderer_ || image.id <= 0 || image.id > static_cast<int>(images_.size())) return;
    const Blending blending = blendingFor(state_.blend, state_.alpha);
    if (!blending.visible) return;
    const LoadedImage& picture = images_[static_cast<std::size_t>(image.id - 1)];
    const float sx = state_.scaleX;
    const float sy = state_.scaleY;
    const float width = static_cast<float>(picture.width) * std::abs(sx);
    const float height = static_cast<float>(picture.height) * std::abs(sy);
    if (width == 0.0f || height == 0.0f) return;
    finishPrimitives();

    SDL_Texture* texture = state_.blend == Masked ? picture.mask.get() : picture.texture.get();
    SDL_SetTextureBlendMode(texture, blending.mode);
    SDL_SetTextureColorMod(texture, static_cast<Uint8>(state_.r), static_cast<Uint8>(state_.g),
                           static_cast<Uint8>(state_.b));
    SDL_SetTextureAlphaMod(texture, blending.alpha);
    // SDL mirrors a picture inside its box, which moves the handle to the
    // mirror place in the box.
    const float pivotX = sx >= 0.0f ? picture.handleX * sx : width + picture.handleX * sx;
    const float pivotY = sy >= 0.0f ? picture.handleY * sy : height + picture.handleY * sy;
    const int flip = (sx < 0.0f ? SDL_FLIP_HORIZONTAL : 0) | (sy < 0.0f ? SDL_FLIP_VERTICAL : 0);
    const SDL_FRect place{x - pivotX, y - pivotY, width, height};
    const SDL_FPoint pivot{pivotX, pivotY};
    SDL_RenderCopyExF(renderer_.get(), texture, nullptr, &place, state_.rotation, &pivot,
                      static_cast<SDL_RendererFlip>(flip));
}

void SdlPlatform::showFrame() {
    if (!renderer_) return;
    present();
}

void SdlPlatform::showFramePaced() {
    if (!renderer_) return;
    const std::uint32_t wait = pacing_.next(millisecs());
    if (wait > 0) SDL_Delay(wait);
    present();
}

// A renderer may leave the next frame's picture undefined until it is
// cleared: another reason to count no line as drawn there.
void SdlPlatform::present() {
    finishPrimitives();
    SDL_RenderPresent(renderer_.get());
    // A window manager may still fit a full-screen window to its display.
    SDL_GetRendererOutputSize(renderer_.get(), &outputWidth_, &outputHeight_);
}

Pixels SdlPlatform::readPixels() {
    Pixels picture;
    if (!renderer_) return picture;
    finishPrimitives();
    SDL_GetRendererOutputSize(renderer_.get(), &picture.width, &picture.height);
    picture.pixels.resize(static_cast<std::size_t>(picture.width * picture.height));
    SDL_RenderReadPixels(renderer_.get(), nullptr, SDL_PIXELFORMAT_RGBA32, picture.pixels.data(),
                         picture.width * static_cast<int>(sizeof(Rgba)));
    return picture;
}

// --- Images --------------------------------------------------------------------

SdlPtr<SDL_Texture> SdlPlatform::makeTexture(const std::uint8_t* rgba, int width, int height, bool filtered) {
    SdlPtr<SDL_Texture> texture(
        SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width, height));
    if (!texture) return texture;
    if (SDL_UpdateTexture(texture.get(), nullptr, rgba, width * 4) != 0) return nullptr;
    SDL_SetTextureScaleMode(texture.get(), filtered ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    return texture;
}

void SdlPlatform::buildGlyphAtlas() {
    constexpr int width = AtlasColumns * GlyphWidth;
    constexpr int height = 256 / AtlasColumns * GlyphHeight;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width * height * 4), 0);
    for (int index = 0; index < 256; ++index) {
        const char c = static_cast<char>(index);
        const SDL_Rect cell = glyphCell(c);
        const Glyph& rows = glyph(c);
        for (int row = 0; row < GlyphHeight; ++row) {
            for (int column = 0; column < GlyphWidth; ++column) {
                if ((rows[static_cast<std::size_t>(row)] & (0x80 >> column)) == 0) continue;
                const auto at = static_cast<std::size_t>(((cell.y + row) * width + cell.x + column) * 4);
                std::fill_n(rgba.begin() + static_cast<std::ptrdiff_t>(at), 4, std::uint8_t{255});
            }
        }
    }
    glyphAtlas_ = makeTexture(rgba.data(), width, height, false);
}

void SdlPlatform::setAutoMidHandle(bool on) { autoMidHandle_ = on; }

Result<Image> SdlPlatform::loadImage(const std::string& path) {
    if (!renderer_) return {{}, path + ": no window is open to hold the image"};
    PngResult png = loadPng(path);
    if (!png.ok()) return {{}, path + ": " + png.error};
    RgbaImage& decoded = png.image;

    LoadedImage picture;
    picture.width = decoded.width;
    picture.height = decoded.height;
    if (autoMidHandle_) {
        picture.handleX = static_cast<float>(decoded.width) / 2.0f;
        picture.handleY = static_cast<float>(decoded.height) / 2.0f;
    }
    picture.texture = makeTexture(decoded.pixels.data(), decoded.width, decoded.height, true);
    for (std::size_t alpha = 3; alpha < decoded.pixels.size(); alpha += 4) {
        decoded.pixels[alpha] = decoded.pixels[alpha] >= 128 ? 255 : 0;
    }
    picture.mask = makeTexture(decoded.pixels.data(), decoded.width, decoded.height, true);
    if (!picture.texture || !picture.mask) return {{}, path + ": " + SDL_GetError()};

    images_.push_back(std::move(picture));
    return {Image{static_cast<int>(images_.size())}, {}};
}

// --- Input ---------------------------------------------------------------------

void SdlPlatform::handlePendingEvents(bool readDisplay) {
    // Everything that is neither input nor a tick, the close box and
    // SDL_QUIT included, changes nothing: the program decides by itself
    // when to end.
    input_.handlePending([this](const SDL_Event& event) { timers_.count(event); }, readDisplay);
}

int SdlPlatform::keyHits(int key) {
    handlePendingEvents();
    return input_.takeKeyHits(key);
}

bool SdlPlatform::keyDown(int key) {
    handlePendingEvents();
    return input_.keyDown(key);
}

bool SdlPlatform::mouseDown(int button) {
    handlePendingEvents();
    return input_.mouseDown(button);
}

int SdlPlatform::mouseX() {
    handlePendingEvents();
    return input_.mouseX();
}

int SdlPlatform::mouseY() {
    handlePendingEvents();
    return input_.mouseY();
}

// --- Time ----------------------------------------------------------------------

std::uint32_t SdlPlatform::millisecs() { return monotonicMillis(); }

Result<Timer> SdlPlatform::createTimer(int ticksPerSecond) {
    Result<Timer> timer = timers_.create(ticksPerSecond);
    if (timer.ok()) input_.start();
    return timer;
}

int SdlPlatform::waitTimer(Timer timer) {
    if (!timers_.has(timer)) return 0;
    // What was queued before the wait began is handled, and counts, but
    // cannot end the wait: only an event that arrives after it began can.
    // So after a frame that overran the period the wait still lasts until
    // the next tick (or any other event).
    handlePendingEvents(true);
    do {
        if (SDL_WaitEvent(nullptr) == 0) return 0;
        handlePendingEvents(true);
    } while (timers_.fresh(timer) == 0);
    return timers_.take(timer);
}

// --- Random source ---------------------------------------------------------------

void SdlPlatform::seedRandom(int seed) { random_.seed(seed); }
double SdlPlatform::random(double a, double b) { return random_.between(a, b); }

}  // namespace platform
