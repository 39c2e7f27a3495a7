#pragma once
// One hint of a puzzle: where and when the player should drop a healing cell or place a crystal.

#include "platform/math.h"

namespace hexheal {

enum class HintType { Rot = 0, Crystal = 1 };

// What a puzzle authors for one hint.
struct HintStart {
    hx::Vec2i cell;
    float startTime = 0.f;
    HintType type = HintType::Rot;
};

class HintInfoCls {
public:
    HintInfoCls(hx::Vec2i gridPos, float startTime, HintType hintType)
        : GridPos(gridPos), StartTime(startTime), HintType_(hintType) {}

    hx::Vec2i GridPos;
    float StartTime = 0.f;
    bool IsShowen = false;
    HintType HintType_ = HintType::Rot;
};

}  // namespace hexheal
