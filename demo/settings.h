// The four programs as data: jointsim's settings, and each other program as
// its differences from them, read by the one source that builds them all.
#pragma once

namespace demo {

// Where a text is drawn: its top-left corner in window pixels.
struct TextAt {
    float x, y;
};

// jointsim: the triangle in the water, two sub-steps a frame, paced by a
// 30 Hz timer.
struct Jointsim {
    static constexpr const char* name = "jointsim";

    // Simulation.
    using Real = float;                      // point positions and motions
    static constexpr float gravity = 0.1f;   // pixels a step, added to Y
    static constexpr int relaxPasses = 8;
    static constexpr int softenedPasses = 4;  // the first ones, each removing 1/softening of the excess
    static constexpr double softening = 5.0;
    static constexpr bool drawSticks = false;   // a line a stick after its moves, every pass
    static constexpr bool outerPoints = false;  // boxes of eight points and fourteen sticks
    static constexpr int subSteps = 2;
    static constexpr bool repickEverySubStep = false;  // reset the pick after every point step, not once a frame

    // Scene.
    static constexpr bool segments = true;        // the triangle and its segment passes
    static constexpr bool restingBodies = false;  // two bodies at start-up, nudged by the arrow keys

    // Start-up and pacing.
    static constexpr bool seeded = true;
    static constexpr int refresh = 60;        // the window's refresh argument
    static constexpr bool frameTimer = true;  // and frame rates shown; else the presentation paces the frames

    // Read-outs.
    static constexpr TextAt pointCount{1, 60};
    static constexpr TextAt stickCount{1, 80};
    static constexpr bool boxCounter = true;
};

// jointsim-a: points in double precision, eight-point boxes, one sub-step of
// eight full passes with the sticks drawn, paced presentation, counts only.
struct JointsimA : Jointsim {
    static constexpr const char* name = "jointsim-a";

    using Real = double;
    static constexpr int softenedPasses = 0;
    static constexpr bool drawSticks = true;
    static constexpr bool outerPoints = true;
    static constexpr int subSteps = 1;

    static constexpr bool segments = false;
    static constexpr bool restingBodies = true;

    static constexpr bool seeded = false;
    static constexpr bool frameTimer = false;

    static constexpr TextAt pointCount{1, 1};
    static constexpr TextAt stickCount{1, 20};
    static constexpr bool boxCounter = false;
};

// jointsim-b: double gravity, six passes (two softened by 4) with the sticks
// drawn, one sub-step a frame, the same boxes on every run.
struct JointsimB : Jointsim {
    static constexpr const char* name = "jointsim-b";

    static constexpr float gravity = 0.2f;
    static constexpr int relaxPasses = 6;
    static constexpr int softenedPasses = 2;
    static constexpr double softening = 4.0;
    static constexpr bool drawSticks = true;
    static constexpr int subSteps = 1;

    static constexpr bool segments = false;
    static constexpr bool restingBodies = true;

    static constexpr bool seeded = false;

    static constexpr bool boxCounter = false;
};

// jointsim-c: jointsim's simulation with the resting bodies in place of the
// triangle; each point step picks afresh.
struct JointsimC : Jointsim {
    static constexpr const char* name = "jointsim-c";

    static constexpr bool repickEverySubStep = true;

    static constexpr bool segments = false;
    static constexpr bool restingBodies = true;

    static constexpr int refresh = 30;

    static constexpr bool boxCounter = false;
};

}  // namespace demo
