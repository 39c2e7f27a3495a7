#pragma once
// The game clock as game code sees it. All of it is 32-bit float arithmetic in game code: a sum of two
// times is a float sum and comparisons are between floats, which is what makes runs reproducible.

#include <cstdint>

#include "platform/engine.h"

namespace hx {

class Time {
public:
    // Scaled game time in seconds: (float) of the engine's double clock.
    static float time() { return Engine::current().time(); }
    // This frame's scaled step: (float)(dt * timeScale).
    static float deltaTime() { return Engine::current().deltaTime(); }
    static float timeScale() { return Engine::current().timeScale(); }
    static void setTimeScale(float scale) { Engine::current().setTimeScale(scale); }
    static float unscaledDeltaTime() { return static_cast<float>(Engine::current().unscaledDeltaTime()); }
    // Real (unscaled) seconds since start: the one accessor for the few rules that use real time.
    static double realtimeSinceStartup() { return Engine::current().realtimeSinceStartup(); }
    static std::int64_t frameCount() { return Engine::current().frameCount(); }
};

}  // namespace hx
