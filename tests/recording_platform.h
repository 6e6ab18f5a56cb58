// A stand-in for the platform: it records every drawing and state call with
// the drawing state in force, plays input scripted by the test, runs a fake
// clock that the timer wait and, on request, every reading advance, and
// fails on request where the real platform can fail.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/random.h"

namespace fake {

struct DrawState {
    int r = 255, g = 255, b = 255;
    float alpha = 1;
    int blend = platform::Masked;
    float rotation = 0;
    float scaleX = 1, scaleY = 1;
    bool operator==(const DrawState&) const = default;
};

constexpr DrawState AfterPointStep{255, 255, 255, 1, platform::Alpha, 0, 1, 1};

// What a drawText call drew: its place and its words.
struct Text {
    float x, y;
    std::string text;
    bool operator==(const Text&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Text& t);

struct Call {
    std::string op;               // the method's name: "drawOval", "setAlpha", ...
    std::vector<double> args;     // its numeric arguments in order
    std::string text;             // drawText's text, setAppTitle's title, loadImage's path
    DrawState state;              // in force when the call was made (after it, for setters)
    int frame = 0;                // frames shown before the call
};

class RecordingPlatform : public platform::Platform {
public:
    // --- Script -----------------------------------------------------------
    struct Input {
        std::set<int> held;       // keys held down
        std::map<int, int> hits;  // presses waiting for keyHits
        bool leftDown = false;
        int mouseX = 0, mouseY = 0;
    } input;
    // Called at the start of every frame (by clear()), to change the input.
    std::function<void(RecordingPlatform&, int frame)> beforeFrame;
    // Escape counts as held once this many frames have been shown.
    int escapeAfterFrames = -1;
    // Called at every mouseX() before it answers: each input query handles
    // the pending events, so the mouse can move between two queries of a frame.
    std::function<void(RecordingPlatform&)> beforeMouseX;

    std::uint32_t clock = 0;        // ms
    std::deque<int> waitMs;         // what each timer wait adds to the clock, in turn
    std::uint32_t msPerReading = 0;  // what each clock reading adds once it has answered
    int defaultWaitMs = 33;         // once waitMs has run out
    std::deque<double> randomDraws;  // played before the real generator's draws

    std::optional<std::string> windowError, imageError, timerError;

    bool recording = true;  // off for long runs that only look at the state

    // --- What happened ------------------------------------------------------
    std::vector<Call> calls;
    int framesShown = 0;
    std::string caption;  // the window's, taken from the title when it opened
    int windowRefresh = 0;
    std::vector<int> seeds;
    std::vector<std::pair<double, double>> randomBounds;

    std::vector<const Call*> find(const std::string& op) const;
    std::vector<const Call*> inFrame(int frame) const;
    std::vector<Text> textsInFrame(int frame) const;

    // --- platform::Platform ---------------------------------------------------
    platform::Result<platform::Opened> openWindow(int width, int height, int depth,
                                                  int refresh) override;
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
    void drawImage(platform::Image image, float x, float y, int frame) override;
    void showFrame() override;
    void showFramePaced() override;
    void setAutoMidHandle(bool on) override;
    platform::Result<platform::Image> loadImage(const std::string& path) override;
    int keyHits(int key) override;
    bool keyDown(int key) override;
    bool mouseDown(int button) override;
    int mouseX() override;
    int mouseY() override;
    std::uint32_t millisecs() override;
    platform::Result<platform::Timer> createTimer(int ticksPerSecond) override;
    int waitTimer(platform::Timer timer) override;
    void seedRandom(int seed) override;
    double random(double a, double b) override;

    DrawState state;
    bool autoMidHandle = false;

private:
    // Takes nothing that allocates, so that a run with recording off is fast.
    void record(const char* op, std::initializer_list<double> args, std::string_view text = {});

    std::string title_ = "jointsim-test";
    platform::Random random_;
};

}  // namespace fake
