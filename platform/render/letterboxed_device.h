#pragma once
// What every back end that draws into the letterboxed viewport of its output (a window, a canvas) knows
// of that output: its size in pixels and where the game's viewport lies in it. The bars beside the
// viewport stay black; clearing them is the back end's own business.

#include <algorithm>

#include "platform/math.h"
#include "platform/render/letterbox.h"
#include "platform/render/render_device.h"

namespace hx {

class LetterboxedRenderDevice : public RenderDevice {
public:
    const Viewport& viewport() const { return viewport_; }
    Vec2i outputSize() const { return {outputW_, outputH_}; }
    Vec2 viewportSize() const override { return {static_cast<float>(viewport_.w), static_cast<float>(viewport_.h)}; }

protected:
    // The output is now `width` x `height` pixels (less than 0 counts as 0); places the viewport in it.
    void placeViewport(int width, int height) {
        outputW_ = std::max(0, width);
        outputH_ = std::max(0, height);
        viewport_ = letterbox(outputW_, outputH_);
    }

    int outputW_ = 0, outputH_ = 0;
    Viewport viewport_;  // pixels of the output, origin top-left
};

}  // namespace hx
