// All of one program's state in one object: the lists and counts, the pick
// shared by the point step, the pull and the mouse line, the box picture,
// the frame timer and the frame-time statistics. A test builds a fresh one
// in a line.
#pragma once

#include <cstdint>
#include <vector>

#include "demo/contact_grid.h"
#include "demo/lanes.h"
#include "demo/records.h"
#include "demo/stick_batches.h"
#include "demo/stick_groups.h"
#include "platform/platform.h"

namespace demo {

template <class Settings>
struct World : Lists<typename Settings::Real> {
    using S = Settings;
    using Real = typename Settings::Real;
    using Point = Verlet<Real>;
    using Stick = Constraint<Real>;

    explicit World(platform::Platform& platform) : gfx(platform) {}

    platform::Platform& gfx;

    // The point picked nearest to the mouse and its distance as the pick
    // stored it; nothing is picked until the first point step.
    Point* Selected = nullptr;
    float NearestDist = 10000.0f;

    Point* Kicked = nullptr;  // the point the arrow keys nudge, where there are resting bodies

    platform::Image PhysImg;  // the box picture; none if it failed to load
    int BoxCounter = 0;       // body number of the last box dropped; boxes start at 3

    // Frame-time statistics, in ms.
    platform::Timer FrameTimer;
    std::int32_t FpsTime = 0;  // clock reading the measurement runs from
    std::int32_t MaxFrameMs = 0;
    std::int32_t MinFrameMs = 100;

    // Each stick's shares of its corrections, worked out once: the masses
    // never change.
    std::vector<StickWeights> stickWeights;
    // The relaxation by groups of sticks in vector lanes, as wide as this
    // machine has, with what it keeps from call to call.
    LaneWidth relaxLanes = FastestLaneWidth();
    StickGroups<Real> stickGroups;
    StickBatches<Real> stickBatches;
    std::vector<StickLine> stickLines;  // a pass's lines after another's, drawn at the end
    LaneScratch laneScratch;            // kept, like the lines, to spare allocations each frame

    // Where the points are, for the point step's contact walk; and whether
    // to walk every pair instead, which gives the same results, slowly.
    ContactGrid<Real> contactGrid;
    std::vector<int> nearPoints;  // the walk's candidates, kept to spare allocations
    bool allPairsContacts = false;
};

}  // namespace demo
