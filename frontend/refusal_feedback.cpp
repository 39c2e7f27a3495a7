/*
 * Answers a refused tap with a fading shake and a timed note. Start records the rest position, and
 * later updates place the object at an offset from it until the duration runs out or the object is
 * disabled, when stop puts it back. Show makes the note visible, and the note's own update hides
 * it again.
 */
#include "frontend/refusal_feedback.h"

#include <cmath>

#include "frontend/ui_build.h"
#include "platform/game_object.h"
#include "platform/time.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace hexheal {

namespace {
// A cosine whose strength falls linearly to 0. It starts at 1, so the object jumps to full
// amplitude at once. At 0.175 s the cosine is about 0.89 and the strength 0.5, which moves a
// canvas element about 8 of its 18 units.
float swing(float t) {
    if (t < 0.f || t >= ShakeCls::kDuration) return 0.f;
    constexpr float kTwoPi = 6.28318530718f;
    return std::cos(kTwoPi * ShakeCls::kFrequency * t) * (1.f - t / ShakeCls::kDuration);
}
}  // namespace

ShakeCls& ShakeCls::Start(hx::GameObject& object) {
    ShakeCls* s = object.getComponent<ShakeCls>();
    if (!s) s = &object.addComponent<ShakeCls>();
    // The rest position is taken only when no shake is running. A second tap in mid-shake would
    // otherwise record the shifted place as rest, and the object would end up displaced.
    if (!s->running_) {
        auto* rect = object.getComponent<hx::ui::RectTransform>();
        s->rest_ = rect ? rect->anchoredPosition : object.transform().localPosition().xy();
    }
    s->running_ = true;
    s->elapsed_ = 0.f;
    s->apply(swing(0.f));
    return *s;
}

float ShakeCls::WorldOffsetX(const hx::GameObject& object) {
    const ShakeCls* s = object.getComponent<ShakeCls>();
    return s && s->running_ ? s->worldOffsetX_ : 0.f;
}

void ShakeCls::apply(float f) {
    hx::GameObject& o = gameObject();
    if (auto* rect = o.getComponent<hx::ui::RectTransform>()) {
        rect->anchoredPosition = {rest_.x + f * kCanvasAmplitude, rest_.y};
        return;
    }
    hx::Transform& t = o.transform();
    // Taking off the previous offset gives the world x without the shake, even if a parent has
    // moved since. The new offset is measured in the world, so it includes a parent's scale.
    const float before = t.position().x - worldOffsetX_;
    hx::Vec3 local = t.localPosition();
    t.setLocalPosition({rest_.x + f * kWorldAmplitude, rest_.y, local.z});
    worldOffsetX_ = t.position().x - before;
}

void ShakeCls::stop() {
    if (!running_) return;
    apply(0.f);
    running_ = false;
    worldOffsetX_ = 0.f;
}

void ShakeCls::update() {
    if (!running_) return;
    elapsed_ += hx::Time::unscaledDeltaTime();
    if (elapsed_ >= kDuration)
        stop();
    else
        apply(swing(elapsed_));
}

// A disabled object gets no more updates, so without this it would keep its shifted position when
// shown again.
void ShakeCls::onDisable() { stop(); }

void NoteCls::Show(const std::string& text) {
    if (Text) Text->text = text;
    shownAt_ = hx::Time::realtimeSinceStartup();
    gameObject().setActive(true);
}

void NoteCls::update() {
    if (hx::Time::realtimeSinceStartup() - shownAt_ > kShownFor) gameObject().setActive(false);
}

NoteCls& MakeNote(const std::string& name, hx::GameObject& parent, hx::Vec2 anchor, hx::Vec2 pos, float width) {
    using namespace ui_build;
    hx::GameObject& o = Element(name, parent, anchor, pos, {width, 120.f});
    AddImage(o, "", {0.02f, 0.05f, 0.07f, 0.9f}, false);
    auto& note = o.addComponent<NoteCls>();
    note.Text = &AddText(Stretched("Text", o, 12.f), "", 50.f, kInk);
    o.setActive(false);
    return note;
}

}  // namespace hexheal
