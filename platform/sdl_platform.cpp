#include "sdl_platform.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "clock.h"
#include "font.h"
#include "line_pixels.h"
#include "pixel_grid.h"
#include "placed_picture.h"
#include "png_loader.h"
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
    placedTexture_.reset();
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

    renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_ACCELERATED));
    if (!renderer_) renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE));
    if (!renderer_) {
        std::string reason = SDL_GetError();
        window_.reset();
        return {{}, std::move(reason)};
    }

    // The software renderer turns a picture up to a pixel off the grid that
    // the others keep to: the platform turns pictures itself there.
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_.get(), &info);
    turnsPictures_ = (info.flags & SDL_RENDERER_SOFTWARE) == 0;
    buildGlyphAtlas();
    SDL_GetRendererOutputSize(renderer_.get(), &outputWidth_, &outputHeight_);
    state_ = {};
    paintStale_ = true;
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
    paintStale_ = true;
}

void SdlPlatform::setAlpha(float alpha) {
    state_.alpha = alpha;
    paintStale_ = true;
}

void SdlPlatform::setBlend(int mode) {
    state_.blend = mode;
    paintStale_ = true;
}
void SdlPlatform::setRotation(float degrees) { state_.rotation = degrees; }

void SdlPlatform::setScale(float x, float y) {
    state_.scaleX = x;
    state_.scaleY = y;
}

// --- Primitives ----------------------------------------------------------------

namespace {

SDL_FRect wholePixels(const PixelRect& rect) {
    return {static_cast<float>(rect.x), static_cast<float>(rect.y), static_cast<float>(rect.width),
            static_cast<float>(rect.height)};
}

void useTexturePaint(SDL_Texture* texture, const Paint& paint) {
    SDL_SetTextureBlendMode(texture, paint.mode);
    SDL_SetTextureColorMod(texture, paint.r, paint.g, paint.b);
    SDL_SetTextureAlphaMod(texture, paint.alpha);
}

}  // namespace

// Worked out again only after the state changed: the demo draws thousands
// of lines a frame in one state.
std::optional<Paint> SdlPlatform::primitivePaint() {
    if (!renderer_) return std::nullopt;
    if (paintStale_) {
        paint_ = paintFor(state_.blend, state_.alpha, state_.r, state_.g, state_.b);
        paintStale_ = false;
    }
    return paint_;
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

void SdlPlatform::fillRects(const Paint& paint, const SDL_FRect* rects, int count) {
    if (leanDrawing_) {
        drawnLines_.forget();
        batch_.addRects(renderer_.get(), paint, rects, count);
        return;
    }
    usePaint(paint);
    SDL_RenderFillRectsF(renderer_.get(), rects, count);
}

void SdlPlatform::drawRect(float x, float y, float width, float height) {
    const std::optional<Paint> paint = primitivePaint();
    if (!paint) return;
    const PixelRect pixels = centresWithin(x, y, width, height, outputWidth_, outputHeight_);
    if (pixels.empty()) return;
    const SDL_FRect rect = wholePixels(pixels);
    fillRects(*paint, &rect, 1);
}

void SdlPlatform::drawLine(float x1, float y1, float x2, float y2) {
    const std::optional<Paint> paint = primitivePaint();
    if (!paint) return;
    if (leanDrawing_ && drawnLines_.repeats(*paint, {x1, y1, x2, y2})) return;
    const std::optional<LineEndPixels> ends = lineEndPixels(x1, y1, x2, y2);
    if (!ends) return;
    if (const std::optional<PixelRect> straight = straightLine(*ends, outputWidth_, outputHeight_)) {
        if (straight->empty()) return;
        const SDL_FRect rect = wholePixels(*straight);
        if (leanDrawing_) {
            batch_.addRects(renderer_.get(), *paint, &rect, 1);
        } else {
            usePaint(*paint);
            SDL_RenderFillRectF(renderer_.get(), &rect);
        }
        return;
    }
    if (leanDrawing_) {
        batch_.addSlantedLine(renderer_.get(), *paint, *ends, outputWidth_, outputHeight_);
        return;
    }
    linePoints_.clear();
    slantedLinePixels(*ends, outputWidth_, outputHeight_, [this](int x, int y) {
        linePoints_.push_back({static_cast<float>(x), static_cast<float>(y)});
    });
    usePaint(*paint);
    SDL_RenderDrawPointsF(renderer_.get(), linePoints_.data(), static_cast<int>(linePoints_.size()));
}

void SdlPlatform::drawOval(float x, float y, float width, float height) {
    const std::optional<Paint> paint = primitivePaint();
    if (!paint) return;
    ovalRows(x, y, width, height, outputWidth_, outputHeight_, ovalRows_);
    if (ovalRows_.empty()) return;
    fillRects(*paint, ovalRows_.data(), static_cast<int>(ovalRows_.size()));
}

void SdlPlatform::drawText(float x, float y, std::string_view text) {
    if (!glyphAtlas_) return;
    std::optional<Paint> paint = primitivePaint();
    if (!paint) return;
    // Each pixel of a glyph covers the one pixel whose centre it holds: the
    // text's corner goes to the nearest pixel corner.
    const double left = std::ceil(static_cast<double>(x) - 0.5);
    const double top = std::ceil(static_cast<double>(y) - 0.5);
    if (!(top > -GlyphHeight && top < outputHeight_ && left < outputWidth_)) return;
    finishPrimitives();
    // A glyph's blank pixels are no part of it, even when drawing solid.
    if (paint->mode == SDL_BLENDMODE_NONE) paint->mode = SDL_BLENDMODE_BLEND;
    SDL_Texture* atlas = glyphAtlas_.get();
    useTexturePaint(atlas, *paint);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const double glyphLeft = left + static_cast<double>(i) * GlyphWidth;
        if (glyphLeft >= outputWidth_) break;
        if (glyphLeft <= -GlyphWidth) continue;
        const SDL_Rect cell = glyphCell(text[i]);
        const SDL_Rect place{static_cast<int>(glyphLeft), static_cast<int>(top), GlyphWidth, GlyphHeight};
        SDL_RenderCopy(renderer_.get(), atlas, &cell, &place);
    }
}

void SdlPlatform::drawImage(Image image, float x, float y, int /*frame: images hold one*/) {
    if (image.id <= 0 || image.id > static_cast<int>(images_.size())) return;
    const std::optional<Paint> paint = primitivePaint();
    if (!paint) return;
    const LoadedImage& picture = images_[static_cast<std::size_t>(image.id - 1)];
    const float sx = state_.scaleX;
    const float sy = state_.scaleY;
    const float width = static_cast<float>(picture.pixels.width) * std::abs(sx);
    const float height = static_cast<float>(picture.pixels.height) * std::abs(sy);
    if (!(width > 0.0f && height > 0.0f)) return;
    finishPrimitives();

    const PicturePlace place{x, y, picture.handleX, picture.handleY, state_.rotation, sx, sy};
    if (state_.blend == Masked) {
        drawPlaced(picture, place, *paint, {PlacedAlpha::Masked, state_.alpha});
        return;
    }
    SDL_Texture* texture = paint->mode == SDL_BLENDMODE_MUL ? picture.premultiplied.get() : picture.texture.get();
    // SDL mirrors a picture inside its box, which moves the handle to the
    // mirror place in the box.
    const float pivotX = sx >= 0.0f ? picture.handleX * sx : width + picture.handleX * sx;
    const float pivotY = sy >= 0.0f ? picture.handleY * sy : height + picture.handleY * sy;
    const auto flip = static_cast<SDL_RendererFlip>((sx < 0.0f ? SDL_FLIP_HORIZONTAL : 0) |
                                                    (sy < 0.0f ? SDL_FLIP_VERTICAL : 0));
    if (state_.rotation == 0.0f) {
        // Upright, the picture is stretched over the pixels whose centres
        // its box holds, so that every renderer covers the same ones.
        const double left = std::ceil(static_cast<double>(x) - pivotX - 0.5);
        const double top = std::ceil(static_cast<double>(y) - pivotY - 0.5);
        const double right = std::ceil(static_cast<double>(x) - pivotX + width - 0.5);
        const double bottom = std::ceil(static_cast<double>(y) - pivotY + height - 0.5);
        if (right <= 0.0 || bottom <= 0.0 || left >= outputWidth_ || top >= outputHeight_ || right <= left ||
            bottom <= top) {
            return;
        }
        // Only a picture stretched far beyond the window has corners out of
        // an int's reach; it is placed the slow way, pixel by pixel.
        constexpr double Reach = 1 << 28;
        if (left > -Reach && top > -Reach && right < Reach && bottom < Reach) {
            const SDL_Rect box{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                               static_cast<int>(bottom - top)};
            useTexturePaint(texture, *paint);
            SDL_RenderCopyEx(renderer_.get(), texture, nullptr, &box, 0.0, nullptr, flip);
            return;
        }
    } else if (turnsPictures_) {
        useTexturePaint(texture, *paint);
        const SDL_FRect box{x - pivotX, y - pivotY, width, height};
        const SDL_FPoint pivot{pivotX, pivotY};
        SDL_RenderCopyExF(renderer_.get(), texture, nullptr, &box, state_.rotation, &pivot, flip);
        return;
    }
    // Drawing solid, every pixel of the picture is drawn, whatever its alpha.
    drawPlaced(picture, place, *paint,
               {paint->mode == SDL_BLENDMODE_NONE ? PlacedAlpha::Opaque : PlacedAlpha::Filtered});
}

// A picture turned and scaled on the CPU, then copied pixel for pixel:
// where it is opaque, exactly so, and where it is not there at all, not.
void SdlPlatform::drawPlaced(const LoadedImage& picture, const PicturePlace& place, const Paint& paint,
                             PlacedAlpha alpha) {
    placePicture(picture.pixels, place, outputWidth_, outputHeight_, alpha, placed_);
    const PixelRect box = placed_.box;
    if (box.empty()) return;
    if (!placedTexture_ || box.width > placedWidth_ || box.height > placedHeight_) {
        placedWidth_ = std::max(outputWidth_, box.width);
        placedHeight_ = std::max(outputHeight_, box.height);
        placedTexture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                                               placedWidth_, placedHeight_));
        if (!placedTexture_) return;
        SDL_SetTextureScaleMode(placedTexture_.get(), SDL_ScaleModeNearest);
    }
    Paint copy = paint;
    if (alpha.rule != PlacedAlpha::Filtered) {
        const std::uint8_t tint[3] = {paint.r, paint.g, paint.b};
        for (std::size_t at = 0; at < placed_.rgba.size(); at += 4) {
            for (std::size_t k = 0; k < 3; ++k) {
                placed_.rgba[at + k] = static_cast<std::uint8_t>((placed_.rgba[at + k] * tint[k] + 127) / 255);
            }
        }
        copy = {SDL_BLENDMODE_BLEND, 255, 255, 255, 255};
    } else if (paint.mode == SDL_BLENDMODE_MUL) {
        premultiply(placed_.rgba);
    }
    const SDL_Rect source{0, 0, box.width, box.height};
    const SDL_Rect target{box.x, box.y, box.width, box.height};
    SDL_UpdateTexture(placedTexture_.get(), &source, placed_.rgba.data(), box.width * 4);
    useTexturePaint(placedTexture_.get(), copy);
    SDL_RenderCopy(renderer_.get(), placedTexture_.get(), &source, &target);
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

// Blank glyph pixels are 0 in every channel, lit ones 255: white, and with
// its colour weighed by its alpha already, as multiplying needs.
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

    LoadedImage picture;
    picture.pixels = std::move(png.image);
    const int width = picture.pixels.width;
    const int height = picture.pixels.height;
    if (autoMidHandle_) {
        picture.handleX = static_cast<float>(width) / 2.0f;
        picture.handleY = static_cast<float>(height) / 2.0f;
    }
    picture.texture = makeTexture(picture.pixels.pixels.data(), width, height, true);
    std::vector<std::uint8_t> weighed = picture.pixels.pixels;
    premultiply(weighed);
    picture.premultiplied = makeTexture(weighed.data(), width, height, true);
    if (!picture.texture || !picture.premultiplied) return {{}, path + ": " + SDL_GetError()};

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
