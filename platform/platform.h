// The one interface through which the demo reaches the machine: window,
// drawing state and primitives, input, clock, timer, random numbers and
// images. The SDL backend implements it for the programs; tests put a
// recording fake in its place.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// A picture loaded by loadImage(); the platform owns it for the whole run.
// id 0 is no picture.
struct Image {
    int id = 0;
    explicit operator bool() const { return id != 0; }
};

// A periodic timer made by createTimer(); id 0 is no timer.
struct Timer {
    int id = 0;
    explicit operator bool() const { return id != 0; }
};

// The value of an operation that can fail, or the reason it failed, in words
// fit to show the user.
template <class T>
struct Result {
    T value{};
    std::string error;
    bool ok() const { return error.empty(); }
};

struct Opened {};

// Blend modes by their codes; a new window starts Masked.
enum Blend : int {
    Masked = 1,    // opaque where alpha >= 0.5, nothing elsewhere
    Solid = 2,     // opaque whatever the alpha
    Alpha = 3,     // alpha blending
    Additive = 4,
    Multiply = 5,
};

// Key codes are the Windows virtual-key codes.
enum Key : int {
    KeyEscape = 27,
    KeySpace = 32,
    KeyLeft = 37,
    KeyUp = 38,
    KeyRight = 39,
    KeyDown = 40,
    KeyA = 65,
};

constexpr int MouseLeft = 1;

class Platform {
public:
    virtual ~Platform() = default;

    // --- Window -----------------------------------------------------------
    // Opens the window; depth 0 is windowed. Its caption is the application
    // title current now. refresh paces showFramePaced().
    virtual Result<Opened> openWindow(int width, int height, int depth, int refresh) = 0;
    // Changes the title that windows opened from now on take as caption.
    virtual void setAppTitle(std::string_view title) = 0;

    // --- Drawing state, applied to every later drawing ----------------------
    virtual void setColor(int r, int g, int b) = 0;  // 0..255 each
    virtual void setAlpha(float alpha) = 0;          // 0..1
    virtual void setBlend(int mode) = 0;             // a Blend code
    virtual void setRotation(float degrees) = 0;     // positive turns clockwise on screen
    virtual void setScale(float x, float y) = 0;

    // --- Primitives, in the current drawing state --------------------------
    virtual void clear() = 0;  // the whole window black
    virtual void drawRect(float x, float y, float width, float height) = 0;  // filled
    virtual void drawLine(float x1, float y1, float x2, float y2) = 0;       // last pixel drawn
    virtual void drawOval(float x, float y, float width, float height) = 0;  // filled, inscribed in the box
    virtual void drawText(float x, float y, std::string_view text) = 0;      // 8x16 font, top-left at (x, y)
    virtual void drawImage(Image image, float x, float y, int frame) = 0;    // handle at (x, y)

    // Shows the finished frame at once, without waiting for the vertical blank.
    virtual void showFrame() = 0;
    // Shows the finished frame after sleeping until the next slot of a steady
    // period of 1000 / refresh ms; a late frame is shown at once.
    virtual void showFramePaced() = 0;

    // --- Images -----------------------------------------------------------
    // While on, images loaded from now on take their handle at their centre.
    virtual void setAutoMidHandle(bool on) = 0;
    // Loads a PNG; where the file has no alpha, black becomes transparent.
    virtual Result<Image> loadImage(const std::string& path) = 0;

    // --- Input: each query first handles the window's pending events ------
    virtual int keyHits(int key) = 0;  // presses since the last query of this key
    virtual bool keyDown(int key) = 0;
    virtual bool mouseDown(int button) = 0;
    virtual int mouseX() = 0;  // window pixels
    virtual int mouseY() = 0;

    // --- Time -------------------------------------------------------------
    // A 32-bit millisecond count; take differences in wrap-around arithmetic.
    virtual std::uint32_t millisecs() = 0;
    virtual Result<Timer> createTimer(int ticksPerSecond) = 0;
    // Blocks for at least one new event, then until the timer has ticked
    // since the previous wait; returns the ticks counted since then.
    virtual int waitTimer(Timer timer) = 0;

    // --- Random source ------------------------------------------------------
    virtual void seedRandom(int seed) = 0;
    // Uniform from the lower bound up to, never reaching, the upper one;
    // the bounds may come in either order.
    virtual double random(double a, double b) = 0;
};

}  // namespace platform
