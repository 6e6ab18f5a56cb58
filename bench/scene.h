// The measured scenes: a program started on the benchmarks' platform, boxes
// dropped by a fixed script, then left to settle. Building the larger ones
// takes many frames, so each is built once per process and kept; timing
// frames on it moves it on, which a settled scene hardly notices.
#pragma once

#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>

#include "bench/bench_platform.h"
#include "demo/entry.h"

namespace bench {

constexpr int FramesBetweenDrops = 3;
constexpr int SettleFrames = 100;

template <class S>
struct Scene {
    BenchPlatform gfx;
    demo::World<S> world{gfx};
};

template <class S>
std::unique_ptr<Scene<S>> BuildScene(int boxes) {
    auto scene = std::make_unique<Scene<S>>();
    if (!demo::StartUp(scene->world)) std::exit(1);
    for (int dropped = 0; dropped < boxes; ++dropped) {
        scene->gfx.spacePresses = 1;
        for (int frame = 0; frame < FramesBetweenDrops; ++frame) demo::Frame(scene->world);
    }
    for (int frame = 0; frame < SettleFrames; ++frame) demo::Frame(scene->world);
    const int made = scene->world.BoxCounter - 2;
    if (made != boxes) {
        std::cerr << S::name << ": the script dropped " << made << " boxes, not " << boxes << "\n";
        std::exit(1);
    }
    return scene;
}

template <class S>
Scene<S>& SceneWith(int boxes) {
    static std::map<int, std::unique_ptr<Scene<S>>> scenes;
    std::unique_ptr<Scene<S>>& scene = scenes[boxes];
    if (!scene) scene = BuildScene<S>(boxes);
    return *scene;
}

}  // namespace bench
