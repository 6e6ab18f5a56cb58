/*
 * Fakes every platform call for tests. Each drawing and state call goes through record, which
 * appends a Call holding the arguments, the DrawState then in force and the count of frames shown,
 * unless recording is off. Input queries answer from the scripted input, and clear runs the
 * beforeFrame hook. millisecs and waitTimer move the fake clock, and random plays scripted draws
 * before the seeded generator. The query helpers return pointers into calls, which a later
 * push_back may invalidate.
 */
#include "tests/recording_platform.h"

namespace fake {

std::vector<const Call*> RecordingPlatform::find(const std::string& op) const {
    std::vector<const Call*> found;
    for (const Call& c : calls) {
        if (c.op == op) found.push_back(&c);
    }
    return found;
}

// Frame 0 holds every call made before the first showFrame, since a Call's frame is the count of
// frames shown before it.
std::vector<const Call*> RecordingPlatform::inFrame(int frame) const {
    std::vector<const Call*> found;
    for (const Call& c : calls) {
        if (c.frame == frame) found.push_back(&c);
    }
    return found;
}

std::ostream& operator<<(std::ostream& os, const Text& t) {
    return os << "\"" << t.text << "\" at (" << t.x << ", " << t.y << ")";
}

std::vector<Text> RecordingPlatform::textsInFrame(int frame) const {
    std::vector<Text> texts;
    for (const Call* c : inFrame(frame)) {
        // args[0] and args[1] are the x and y that drawText got as floats, so narrowing them back
        // loses nothing.
        if (c->op == "drawText") texts.push_back({float(c->args[0]), float(c->args[1]), c->text});
    }
    return texts;
}

void RecordingPlatform::record(const char* op, std::initializer_list<double> args,
                               std::string_view text) {
    // With recording off, the setters still update state and framesShown still counts, so long
    // runs can check state without storing calls.
    if (!recording) return;
    calls.push_back({op, args, std::string(text), state, framesShown});
}

platform::Result<platform::Opened> RecordingPlatform::openWindow(int width, int height, int depth,
                                                                 int refresh) {
    record("openWindow", {double(width), double(height), double(depth), double(refresh)});
    // The open is recorded even when the scripted error makes it fail, and caption and
    // windowRefresh then stay as they were.
    if (windowError) return {{}, *windowError};
    caption = title_;
    windowRefresh = refresh;
    return {};
}

void RecordingPlatform::setAppTitle(std::string_view title) {
    title_ = title;
    record("setAppTitle", {}, title);
}

void RecordingPlatform::setColor(int r, int g, int b) {
    state.r = r;
    state.g = g;
    state.b = b;
    record("setColor", {double(r), double(g), double(b)});
}

void RecordingPlatform::setAlpha(float alpha) {
    state.alpha = alpha;
    record("setAlpha", {alpha});
}

void RecordingPlatform::setBlend(int mode) {
    state.blend = mode;
    record("setBlend", {double(mode)});
}

void RecordingPlatform::setRotation(float degrees) {
    state.rotation = degrees;
    record("setRotation", {degrees});
}

void RecordingPlatform::setScale(float x, float y) {
    state.scaleX = x;
    state.scaleY = y;
    record("setScale", {x, y});
}

void RecordingPlatform::clear() {
    // The hook runs before clear is recorded, with framesShown as the number of the frame about to
    // be drawn.
    if (beforeFrame) beforeFrame(*this, framesShown);
    record("clear", {});
}

void RecordingPlatform::drawRect(float x, float y, float width, float height) {
    record("drawRect", {x, y, width, height});
}

void RecordingPlatform::drawLine(float x1, float y1, float x2, float y2) {
    record("drawLine", {x1, y1, x2, y2});
}

void RecordingPlatform::drawOval(float x, float y, float width, float height) {
    record("drawOval", {x, y, width, height});
}

void RecordingPlatform::drawText(float x, float y, std::string_view text) {
    record("drawText", {x, y}, text);
}

void RecordingPlatform::drawImage(platform::Image image, float x, float y, int frame) {
    record("drawImage", {double(image.id), x, y, double(frame)});
}

void RecordingPlatform::showFrame() {
    record("showFrame", {});
    ++framesShown;
}

void RecordingPlatform::showFramePaced() {
    record("showFramePaced", {});
    ++framesShown;
}

void RecordingPlatform::setAutoMidHandle(bool on) {
    autoMidHandle = on;
    record("setAutoMidHandle", {double(on)});
}

platform::Result<platform::Image> RecordingPlatform::loadImage(const std::string& path) {
    record("loadImage", {double(autoMidHandle)}, path);
    if (imageError) return {{}, *imageError};
    return {platform::Image{1}, {}};
}

int RecordingPlatform::keyHits(int key) {
    // operator[] reads 0 for a key with no script, and zeroing consumes the hits, so a second
    // query gets 0 until the script refills them.
    const int n = input.hits[key];
    input.hits[key] = 0;
    return n;
}

bool RecordingPlatform::keyDown(int key) {
    // With escapeAfterFrames 3, Escape reads as held once three frames are shown; the default -1
    // never forces it.
    if (key == platform::KeyEscape && escapeAfterFrames >= 0 && framesShown >= escapeAfterFrames) {
        return true;
    }
    return input.held.contains(key);
}

bool RecordingPlatform::mouseDown(int button) {
    return button == platform::MouseLeft && input.leftDown;
}

int RecordingPlatform::mouseX() {
    if (beforeMouseX) beforeMouseX(*this);
    return input.mouseX;
}
int RecordingPlatform::mouseY() { return input.mouseY; }

std::uint32_t RecordingPlatform::millisecs() {
    // The reading answers before the clock advances: clock 0 and msPerReading 5 give 0, 5, 10.
    const std::uint32_t now = clock;
    clock += msPerReading;
    return now;
}

platform::Result<platform::Timer> RecordingPlatform::createTimer(int ticksPerSecond) {
    record("createTimer", {double(ticksPerSecond)});
    if (timerError) return {{}, *timerError};
    return {platform::Timer{1}, {}};
}

int RecordingPlatform::waitTimer(platform::Timer timer) {
    record("waitTimer", {double(timer.id)});
    // With waitMs {10, 50}, the waits add 10, then 50, then defaultWaitMs, 33, at each later wait.
    int ms = defaultWaitMs;
    if (!waitMs.empty()) {
        ms = waitMs.front();
        waitMs.pop_front();
    }
    clock += std::uint32_t(ms);
    return 1;
}

void RecordingPlatform::seedRandom(int seed) {
    seeds.push_back(seed);
    random_.seed(seed);
}

double RecordingPlatform::random(double a, double b) {
    // Bounds are logged for scripted draws too; a scripted value is returned as given, whatever a
    // and b are, and leaves the generator's sequence untouched.
    randomBounds.emplace_back(a, b);
    if (!randomDraws.empty()) {
        const double v = randomDraws.front();
        randomDraws.pop_front();
        return v;
    }
    return random_.between(a, b);
}

}  // namespace fake
