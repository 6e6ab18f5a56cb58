// The benchmarks' platform. Scenes must repeat from run to run and frames
// must not wait, so the timer returns at once, the keys are scripted and the
// random source starts from a fixed seed whatever the program seeds it with.
// Drawing goes nowhere, which leaves the simulation alone to be timed, until
// a screen is attached: then drawing, presentation, the clock and the mouse
// go to it, as in the real program, while the keys stay scripted.
#pragma once

#include "platform/platform.h"
#include "platform/random.h"

namespace bench {

class BenchPlatform : public platform::Platform {
public:
    // Presses waiting for the next query of the Space key: each drops a box.
    int spacePresses = 0;

    // picture: the box picture as the screen loaded it. A scene's pictures
    // were made before any screen was there, with the one id loadImage gives.
    void attach(platform::Platform& screen, platform::Image picture);
    void detach();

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

private:
    static constexpr int Seed = 20240601;
    static constexpr platform::Image ScenePicture{1};
    // Where the mouse rests while no screen is attached: over the water,
    // away from the pile, with no button held.
    static constexpr int RestX = 400;
    static constexpr int RestY = 300;

    platform::Platform* screen_ = nullptr;
    platform::Image screenPicture_;
    platform::Random random_{Seed};
};

}  // namespace bench
