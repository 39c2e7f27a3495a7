#pragma once
// The death preview: when a healing cell's life ends, a picture of it shrinks to a fifth of its size and
// drifts away from the block that claimed it. It comes from the preview pool and goes back there.

#include "simulation/preview_abs.h"

namespace hexheal {

class PreviewDeathCls : public PreviewAbs {
public:
    PreviewDeathCls() { decreasedScaleCoe = 0.2f; }
    void Init() override;
    void update() override;
};

}  // namespace hexheal
