#pragma once
// The game keeps a phone's portrait proportions: on an output wider than that, it is drawn in a centred
// column with black bars left and right; on a narrower (taller) output it uses all of it.

#include <cmath>

#include "platform/math.h"

namespace hx {

struct Viewport {
    int x = 0, y = 0, w = 0, h = 0;  // pixels of the output, origin top-left
    constexpr bool operator==(const Viewport&) const = default;
};

// Widest proportion (width / height) the game is drawn at.
constexpr float kPhoneAspect = 9.f / 16.f;

inline Viewport letterbox(int outputW, int outputH, float maxAspect = kPhoneAspect) {
    if (outputW <= 0 || outputH <= 0) return {0, 0, outputW > 0 ? outputW : 0, outputH > 0 ? outputH : 0};
    if (static_cast<float>(outputW) > static_cast<float>(outputH) * maxAspect) {
        int w = static_cast<int>(std::lround(static_cast<float>(outputH) * maxAspect));
        if (w < 1) w = 1;
        return {(outputW - w) / 2, 0, w, outputH};
    }
    return {0, 0, outputW, outputH};
}

// An output pixel (origin top-left) to the engine's screen coordinates (viewport, origin bottom-left).
inline Vec2 outputToScreen(Vec2 output, const Viewport& vp) {
    return {output.x - static_cast<float>(vp.x), static_cast<float>(vp.y + vp.h) - output.y};
}

}  // namespace hx
