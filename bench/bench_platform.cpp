#include "bench/bench_platform.h"

namespace bench {

void BenchPlatform::attach(platform::Platform& screen, platform::Image picture) {
    screen_ = &screen;
    screenPicture_ = picture;
}

void BenchPlatform::detach() { screen_ = nullptr; }

// The screen's window is opened once for the whole process, not by the scene.
platform::Result<platform::Opened> BenchPlatform::openWindow(int, int, int, int) { return {}; }
void BenchPlatform::setAppTitle(std::string_view) {}

void BenchPlatform::setColor(int r, int g, int b) {
    if (screen_) screen_->setColor(r, g, b);
}
void BenchPlatform::setAlpha(float alpha) {
    if (screen_) screen_->setAlpha(alpha);
}
void BenchPlatform::setBlend(int mode) {
    if (screen_) screen_->setBlend(mode);
}
void BenchPlatform::setRotation(float degrees) {
    if (screen_) screen_->setRotation(degrees);
}
void BenchPlatform::setScale(float x, float y) {
    if (screen_) screen_->setScale(x, y);
}

void BenchPlatform::clear() {
    if (screen_) screen_->clear();
}
void BenchPlatform::drawRect(float x, float y, float width, float height) {
    if (screen_) screen_->drawRect(x, y, width, height);
}
void BenchPlatform::drawLine(float x1, float y1, float x2, float y2) {
    if (screen_) screen_->drawLine(x1, y1, x2, y2);
}
void BenchPlatform::drawOval(float x, float y, float width, float height) {
    if (screen_) screen_->drawOval(x, y, width, height);
}
void BenchPlatform::drawText(float x, float y, std::string_view text) {
    if (screen_) screen_->drawText(x, y, text);
}
void BenchPlatform::drawImage(platform::Image image, float x, float y, int frame) {
    if (screen_ && image.id == ScenePicture.id) screen_->drawImage(screenPicture_, x, y, frame);
}

void BenchPlatform::showFrame() {
    if (screen_) screen_->showFrame();
}
// Paced presentation would sleep away the frame's spare time, which is not
// the frame's cost: shown at once like the others.
void BenchPlatform::showFramePaced() {
    if (screen_) screen_->showFrame();
}

void BenchPlatform::setAutoMidHandle(bool) {}
platform::Result<platform::Image> BenchPlatform::loadImage(const std::string&) {
    return {ScenePicture, {}};
}

int BenchPlatform::keyHits(int key) {
    if (key != platform::KeySpace) return 0;
    const int presses = spacePresses;
    spacePresses = 0;
    return presses;
}
bool BenchPlatform::keyDown(int) { return false; }

// The real program handles its window's pending events at every input
// query, several times a point: a cost of the whole frame, kept in it.
bool BenchPlatform::mouseDown(int button) { return screen_ ? screen_->mouseDown(button) : false; }
int BenchPlatform::mouseX() { return screen_ ? screen_->mouseX() : RestX; }
int BenchPlatform::mouseY() { return screen_ ? screen_->mouseY() : RestY; }

// A stopped clock while drawing goes nowhere: no frame-rate texts to format.
std::uint32_t BenchPlatform::millisecs() { return screen_ ? screen_->millisecs() : 0; }
platform::Result<platform::Timer> BenchPlatform::createTimer(int) { return {platform::Timer{1}, {}}; }
int BenchPlatform::waitTimer(platform::Timer) { return 1; }

void BenchPlatform::seedRandom(int) {}
double BenchPlatform::random(double a, double b) { return random_.between(a, b); }

}  // namespace bench
