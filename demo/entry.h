// A program's entry: start-up once, then frames until Escape is held. The
// steps are numbered as the frame runs them; the settings decide which of
// them a program has.
#pragma once

#include <cstdint>
#include <iostream>
#include <string>

#include "demo/images.h"
#include "demo/point_step.h"
#include "demo/relaxation.h"
#include "demo/resting_bodies.h"
#include "demo/segments.h"
#include "demo/settings.h"
#include "demo/spawner.h"
#include "demo/world.h"

namespace demo {

constexpr int WindowWidth = 800;
constexpr int WindowHeight = 600;
constexpr const char* AppTitle = "Verlet Kwelb";
constexpr const char* BoxPictureFile = "physimg.png";
constexpr int FrameTimerRate = 30;     // ticks a second
constexpr float FarAway = 10000.0f;    // the pick's distance when nothing has been picked
constexpr float PullThreshold = 5.0f;  // no pull on a point nearer the mouse than this
constexpr float DropHeight = -100.0f;  // new boxes start above the window

// --- Start-up ----------------------------------------------------------------

// Prepares the scene; false, after saying why on stderr, when the program
// cannot run.
template <class S>
bool StartUp(World<S>& w) {
    platform::Platform& gfx = w.gfx;
    if constexpr (S::seeded) gfx.seedRandom(int(gfx.millisecs()));

    const auto window = gfx.openWindow(WindowWidth, WindowHeight, 0, S::refresh);
    if (!window.ok()) {
        std::cerr << S::name << ": cannot open the " << WindowWidth << "x" << WindowHeight
                  << " window: " << window.error << "\n";
        return false;
    }
    // Too late for the caption of the window just opened, which keeps the
    // default title.
    gfx.setAppTitle(AppTitle);
    gfx.setAutoMidHandle(true);

    if constexpr (S::segments) BuildTriangle(w);

    const auto picture = gfx.loadImage(BoxPictureFile);
    if (picture.ok()) {
        w.PhysImg = picture.value;
    } else {
        std::cerr << S::name << ": warning: " << picture.error
                  << "; boxes are drawn without a picture\n";
    }

    if constexpr (S::restingBodies) BuildRestingBodies(w);
    w.BoxCounter = 2;

    if constexpr (S::frameTimer) {
        const auto timer = gfx.createTimer(FrameTimerRate);
        if (!timer.ok()) {
            std::cerr << S::name << ": cannot create the " << FrameTimerRate
                      << " Hz frame timer: " << timer.error << "\n";
            return false;
        }
        w.FrameTimer = timer.value;
        w.FpsTime = std::int32_t(gfx.millisecs());
    }
    return true;
}

// --- The steps of a frame -------------------------------------------------

// Presses since the last frame drop one box, however many there were.
template <class S>
void DropBoxOnSpace(World<S>& w) {
    if (w.gfx.keyHits(platform::KeySpace) == 0) return;
    ++w.BoxCounter;
    const double mass = w.gfx.random(1, 20);
    const double x = w.gfx.random(600, 0) + 100;
    CreateBox(w, float(x), DropHeight, float(mass), w.BoxCounter);
}

// Drawn in the blend mode the last frame left: masked in the first frame,
// which shows the band opaque, alpha-blended afterwards.
inline void DrawWater(platform::Platform& gfx) {
    gfx.setAlpha(0.5f);
    gfx.setColor(0, 0, 255);
    gfx.drawRect(0, WaterLine, 800, 480);
    gfx.setColor(255, 255, 255);
    gfx.setAlpha(1);
}

// Adds (mouse - point) / NearestDist to the picked point's motion: a push
// towards the mouse as long as the mouse's distance over the remembered one.
template <class S>
void PullSelected(World<S>& w) {
    using Real = typename S::Real;
    platform::Platform& gfx = w.gfx;
    if (!gfx.mouseDown(platform::MouseLeft)) return;
    if (w.Selected == nullptr) return;
    if (!(w.NearestDist > PullThreshold)) return;
    // The mouse's whole pixels, in single precision.
    const float mx = float(gfx.mouseX());
    const float my = float(gfx.mouseY());
    Verlet<Real>& p = *w.Selected;
    const float towardsX = float(double(mx) - double(p.X));
    p.OX = Real(double(p.OX) - double(towardsX) / double(w.NearestDist));
    p.OY = Real(double(p.OY) - (double(my) - double(p.Y)) / double(w.NearestDist));
}

template <class S>
void RelaxAndCollide(World<S>& w) {
    UpdateConstraints(w);
    if constexpr (S::segments) CollideSegments(w);
}

// What follows the pull: the first relaxation, then the further sub-steps.
template <class S>
void FinishSubSteps(World<S>& w) {
    RelaxAndCollide(w);
    for (int step = 2; step <= S::subSteps; ++step) {
        UpdateVerlets(w);
        if constexpr (S::repickEverySubStep) w.NearestDist = FarAway;
        RelaxAndCollide(w);
    }
}

template <class S>
void DrawCounts(World<S>& w) {
    w.gfx.drawText(S::pointCount.x, S::pointCount.y, std::to_string(w.VerletCount));
    w.gfx.drawText(S::stickCount.x, S::stickCount.y, std::to_string(w.ConstraintCount));
}

// To the origin while nothing has been picked.
template <class S>
void DrawMouseLine(World<S>& w) {
    platform::Platform& gfx = w.gfx;
    const int mx = gfx.mouseX();
    const int my = gfx.mouseY();
    const float toX = w.Selected ? float(w.Selected->X) : 0.0f;
    const float toY = w.Selected ? float(w.Selected->Y) : 0.0f;
    gfx.drawLine(float(mx), float(my), toX, toY);
}

template <class S>
void ResetExtremesOnA(World<S>& w) {
    if (w.gfx.keyHits(platform::KeyA) == 0) return;
    w.MaxFrameMs = 0;
    w.MinFrameMs = 100;
}

// A frame measured at 0 ms ran faster than the clock can tell: it shows as
// the clock's ceiling of 1000 a second.
inline std::int32_t FramesPerSecond(std::int32_t ms) { return ms == 0 ? 1000 : 1000 / ms; }

// Folds the time since the last shown rates into the extremes and, unless no
// time has passed, shows the rates and starts the next measurement.
template <class S>
void MeasureFrameTime(World<S>& w) {
    platform::Platform& gfx = w.gfx;
    // The clock wraps: subtract in 32-bit unsigned arithmetic.
    const auto ms = std::int32_t(gfx.millisecs() - std::uint32_t(w.FpsTime));
    if (ms > w.MaxFrameMs) w.MaxFrameMs = ms;
    if (ms < w.MinFrameMs) w.MinFrameMs = ms;
    if (ms <= 0) return;
    gfx.drawText(1, 1, "FPS: " + std::to_string(FramesPerSecond(ms)));
    gfx.drawText(1, 20, "Low FPS: " + std::to_string(FramesPerSecond(w.MaxFrameMs)));
    gfx.drawText(1, 40, "High FPS: " + std::to_string(FramesPerSecond(w.MinFrameMs)));
    w.FpsTime = std::int32_t(gfx.millisecs());
}

template <class S>
void DrawBoxCounter(World<S>& w) {
    w.gfx.drawText(300, 1, "Box Counter! " + std::to_string(w.BoxCounter - 2));
}

// --- The frame ----------------------------------------------------------------

template <class S>
void Frame(World<S>& w) {
    platform::Platform& gfx = w.gfx;
    gfx.clear();                                               // 1
    DropBoxOnSpace(w);                                         // 2
    if constexpr (S::restingBodies) NudgeWithArrowKeys(w);     //   the arrow keys
    DrawWater(gfx);                                            // 3
    UpdateVerlets(w);                                          // 4 the first sub-step
    PullSelected(w);                                           // 5
    w.NearestDist = FarAway;                                   // 6
    FinishSubSteps(w);                                         // 7
    DrawPhysicsImages(w);                                      // 8
    DrawCounts(w);                                             // 9
    DrawMouseLine(w);                                          // 10
    if constexpr (S::frameTimer) {
        ResetExtremesOnA(w);                                   // 11
        gfx.waitTimer(w.FrameTimer);                           // 12
        MeasureFrameTime(w);                                   // 13, 14
    }
    if constexpr (S::boxCounter) DrawBoxCounter(w);            // 15
    if constexpr (S::frameTimer) gfx.showFrame();              // 16
    else gfx.showFramePaced();
}

template <class S>
int Run(platform::Platform& gfx) {
    World<S> w(gfx);
    if (!StartUp(w)) return 1;
    while (!gfx.keyDown(platform::KeyEscape)) Frame(w);
    return 0;
}

}  // namespace demo
