#pragma once
// The headless backend: no window and no sound device. It runs the engine's frames at a fixed rate, with
// the recording audio back end, for tests, the headless driver and content tools.

#include <cstdint>
#include <functional>

#include "platform/engine.h"

namespace hx {

class HeadlessBackend {
public:
    HeadlessBackend(Engine& engine, double fps) : engine_(engine), dt_(1.0 / fps) {}

    double dt() const { return dt_; }
    void step() { engine_.frame(dt_); }
    // Runs frames until `maxFrames` have run, quit is requested, or `stop` (asked after each frame)
    // says so. Returns the number of frames run.
    std::int64_t run(std::int64_t maxFrames, const std::function<bool()>& stop = {});

private:
    Engine& engine_;
    double dt_;
};

}  // namespace hx
