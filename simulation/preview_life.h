#pragma once
// A preview moves by its whole change over its life, a frame's time at a time. The last step is cut to
// what is left of the life: a preview whose block changes an instant after it starts (a life of a few
// millionths of a second) would otherwise grow, shrink or slide thousands of times too far in its one
// frame and flash across the screen.
namespace hexheal {

class PreviewLife {
public:
    void start() { spent_ = 0.f; }
    // The time to move by this frame: `dt`, or what is left of `life` when that is less.
    float step(float dt, float life) {
        const float left = life - spent_;
        const float t = dt < left ? dt : (left > 0.f ? left : 0.f);
        spent_ += t;
        return t;
    }

private:
    float spent_ = 0.f;
};

}  // namespace hexheal
