#pragma once
// The answer to a tap on something locked: the tapped thing shakes side to side for a moment and a short
// note says why ("Save 3 more plants to open"). Both run on real time, so they show whatever the game
// clock does.

#include <string>

#include "platform/component.h"
#include "platform/math.h"

namespace hx {
class GameObject;
}
namespace hx::ui {
class Text;
}

namespace hexheal {

// Shakes its object: an interface element by its anchored position, a world object by its local
// position; it puts the object back where it was at the end.
class ShakeCls : public hx::Component {
public:
    static constexpr float kDuration = 0.35f;
    static constexpr float kWorldAmplitude = 0.14f;  // world units
    static constexpr float kCanvasAmplitude = 18.f;  // canvas units
    static constexpr float kFrequency = 11.f;

    // Starts (or starts again) a shake of `object`.
    static ShakeCls& Start(hx::GameObject& object);
    // How far the shake has moved `object` along x in the world right now (0 when it is not shaking).
    static float WorldOffsetX(const hx::GameObject& object);

    bool shaking() const { return running_; }

    void update() override;
    void onDisable() override;

private:
    void apply(float offset);
    void stop();
    bool running_ = false;
    float elapsed_ = 0.f;
    hx::Vec2 rest_{};
    float worldOffsetX_ = 0.f;
};

// A line of text on a dark plate that shows for a while and goes away again.
class NoteCls : public hx::Component {
public:
    static constexpr double kShownFor = 2.5;  // real seconds

    hx::ui::Text* Text = nullptr;

    void Show(const std::string& text);
    void update() override;

private:
    double shownAt_ = 0.0;
};

// A hidden note pinned at `anchor` of `parent`, `pos` from there, `width` wide.
NoteCls& MakeNote(const std::string& name, hx::GameObject& parent, hx::Vec2 anchor, hx::Vec2 pos, float width);

}  // namespace hexheal
