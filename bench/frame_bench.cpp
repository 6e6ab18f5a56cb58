// Per-frame costs of the four programs at growing numbers of boxes: the
// simulation alone, the same with the reference contact walk over every
// pair, the whole frame drawn into SDL's offscreen window, and the point
// step, relaxation and segment pass each alone. Times are per call, in ms,
// measured around the call alone (manual time).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "bench/scene.h"
#include "bench/screen.h"
#include "demo/entry.h"

namespace {

using bench::SceneWith;

constexpr int BoxCounts[] = {0, 100, 250, 500, 1000, 2000};
// The walk over every pair grows with the square of the points: about a
// tenth of a second a frame already at this many boxes.
constexpr int AllPairsMaxBoxes = 1000;
// Calls timed of each step alone. A fixed count, since the untimed frame
// that follows each call costs more than the call: a count grown until the
// calls alone add up to the minimum time would take minutes at few boxes.
constexpr int StepSamples = 100;
// Frames timed of the simulated and the whole frame, a fixed count too: the
// large scenes never come to rest, so a frame's cost drifts as the pile
// moves, and two builds compare fairly only over the same frames. (A count
// grown until the minimum time is reached would take a faster build further
// into the scene.) Each repetition goes on from where the last one left.
constexpr int FramesTimed = 100;

template <class Call>
void TimeCall(benchmark::State& state, Call&& call) {
    const auto start = std::chrono::steady_clock::now();
    call();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(took.count());
}

template <class S>
void Simulation(benchmark::State& state, int boxes) {
    demo::World<S>& w = SceneWith<S>(boxes).world;
    for (auto _ : state) TimeCall(state, [&] { demo::Frame(w); });
}

template <class S>
void SimulationAllPairs(benchmark::State& state, int boxes) {
    demo::World<S>& w = SceneWith<S>(boxes).world;
    w.allPairsContacts = true;
    for (auto _ : state) TimeCall(state, [&] { demo::Frame(w); });
    w.allPairsContacts = false;
}

template <class S>
void WholeFrame(benchmark::State& state, int boxes) {
    bench::Screen& screen = bench::TheScreen();
    bench::Scene<S>& scene = SceneWith<S>(boxes);
    scene.gfx.attach(screen.sdl, screen.picture);
    for (auto _ : state) TimeCall(state, [&] { demo::Frame(scene.world); });
    scene.gfx.detach();
    state.SetLabel(screen.description);
}

// The step is timed on the scene as the frames leave it, then undone and a
// frame run as usual. Run over and over alone it would take the scene apart
// (points falling out of their boxes without the relaxation, or two point
// steps to every relaxation), and time a scene nobody sees.
template <class S, class Step>
void StepAlone(benchmark::State& state, int boxes, Step step) {
    demo::World<S>& w = SceneWith<S>(boxes).world;
    std::vector<demo::Verlet<typename S::Real>> before;
    for (auto _ : state) {
        before.assign(w.VerletList.begin(), w.VerletList.end());
        const auto selected = w.Selected;
        const float nearestDist = w.NearestDist;
        TimeCall(state, [&] { step(w); });
        std::copy(before.begin(), before.end(), w.VerletList.begin());
        w.Selected = selected;
        w.NearestDist = nearestDist;
        demo::Frame(w);
    }
}

benchmark::internal::Benchmark* Add(const std::string& measure, const char* program, int boxes,
                                    std::function<void(benchmark::State&)> run) {
    const std::string name = measure + "/" + program + "/" + std::to_string(boxes);
    return benchmark::RegisterBenchmark(name.c_str(), std::move(run))
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

// Grouped by scene, so each scene is built when its first measure runs.
template <class S>
void AddProgram() {
    using World = demo::World<S>;
    for (const int boxes : BoxCounts) {
        Add("sim", S::name, boxes, [=](auto& state) { Simulation<S>(state, boxes); })->Iterations(FramesTimed);
        if (std::is_same_v<S, demo::Jointsim> && boxes <= AllPairsMaxBoxes) {
            Add("allpairs", S::name, boxes, [=](auto& state) {
                SimulationAllPairs<S>(state, boxes);
            })->Iterations(FramesTimed);
        }
        Add("frame", S::name, boxes, [=](auto& state) { WholeFrame<S>(state, boxes); })->Iterations(FramesTimed);
        Add("points", S::name, boxes, [=](auto& state) {
            StepAlone<S>(state, boxes, [](World& w) { demo::UpdateVerlets(w); });
        })->Iterations(StepSamples);
        Add("relax", S::name, boxes, [=](auto& state) {
            StepAlone<S>(state, boxes, [](World& w) { demo::UpdateConstraints(w); });
        })->Iterations(StepSamples);
        if constexpr (S::segments) {
            Add("segments", S::name, boxes, [=](auto& state) {
                StepAlone<S>(state, boxes, [](World& w) { demo::CollideSegments(w); });
            })->Iterations(StepSamples);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    AddProgram<demo::Jointsim>();
    AddProgram<demo::JointsimA>();
    AddProgram<demo::JointsimB>();
    AddProgram<demo::JointsimC>();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
