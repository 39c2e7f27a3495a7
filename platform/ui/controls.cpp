/*
 * Turns pointer events into button clicks and slider values, and queues immediate labels for
 * drawing. A button arms on press, fires on press or release according to its trigger, and writes
 * its state's tint to the target graphic in lateUpdate. Slider changes, from code or pointer, go
 * through set, which stores the value, moves the fill and handle anchors, then notifies. Labels
 * collect in the engine's run state until take empties it.
 */
#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/input.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/immediate_gui.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"

namespace hx::ui {

RectTransform* Graphic::rectTransform() const { return gameObject().getComponent<RectTransform>(); }

// ---- Button ----

Graphic* Button::target() const { return targetGraphic ? targetGraphic : gameObject().getComponent<Graphic>(); }

void Button::click() {
    if (onClick) onClick();
}

void Button::onPointerDown(const PointerEvent&) {
    if (!interactable) return;
    pressed_ = true;
    if (trigger == Trigger::Press) click();
}

void Button::onPointerUp(const PointerEvent& e) {
    bool was = pressed_;
    // Cleared before the checks below, so a button disabled during the press does not stay drawn
    // as pressed.
    pressed_ = false;
    if (!was || !interactable || trigger != Trigger::Release) return;
    // A click needs the release over the button (sliding off cancels it).
    auto* rt = gameObject().getComponent<RectTransform>();
    // Without a RectTransform there is no area to test, and the release counts as a click.
    if (rt && !rt->screenRect().contains(e.position)) return;
    click();
}

void Button::onPointerCancel(const PointerEvent&) { pressed_ = false; }

// Sliding back on does not re-arm the button; only a new press does.
void Button::onPointerExit(const PointerEvent&) { pressed_ = false; }

void Button::lateUpdate() {
    if (auto* g = target()) g->stateTint = !interactable ? disabledTint : pressed_ ? pressedTint : normalTint;
}

// ---- Slider ----

float Slider::normalizedValue() const {
    return maxValue > minValue ? (value_ - minValue) / (maxValue - minValue) : 0.f;
}

void Slider::set(float v, bool notify) {
    // NaN would pass through the clamp and compare as changed on every call.
    if (std::isnan(v)) return;
    v = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
    if (wholeNumbers) v = std::round(v);
    bool changed = v != value_;
    value_ = v;
    refresh();
    // Runs last, so a callback that reads the slider finds the new value and moved handle.
    if (changed && notify && onValueChanged) onValueChanged(value_);
}

void Slider::setValue(float v) { set(v, true); }
void Slider::setValueWithoutNotify(float v) { set(v, false); }

void Slider::refresh() {
    float t = normalizedValue();
    if (fillRect) {
        fillRect->anchorMin = {0.f, 0.f};
        fillRect->anchorMax = {t, 1.f};
    }
    if (handleRect) {
        handleRect->anchorMin = {t, 0.f};
        handleRect->anchorMax = {t, 1.f};
    }
}

void Slider::setFromScreenX(float x) {
    if (!interactable) return;
    auto* rt = gameObject().getComponent<RectTransform>();
    if (!rt) return;
    Rect r = rt->screenRect();
    if (r.size.x <= 0.f) return;
    // With a rect starting at x = 100 and 200 wide, a pointer at 150 gives t = 0.25; on a 0 to 10
    // range that is 2.5, which set rounds to 3 for whole numbers.
    float t = std::clamp((x - r.min.x) / r.size.x, 0.f, 1.f);
    setValue(minValue + (maxValue - minValue) * t);
}

void Slider::onPointerDown(const PointerEvent& e) { setFromScreenX(e.position.x); }
void Slider::onDrag(const PointerEvent& e) { setFromScreenX(e.position.x); }
void Slider::onPointerUp(const PointerEvent&) {
    if (onRelease) onRelease(value_);
}

// ---- immediate labels ----

namespace {
// The labels asked for in this run's current frame.
struct ImmediateLabels {
    std::vector<ImmediateLabel> list;
};
std::vector<ImmediateLabel>& labels() { return Engine::current().runState<ImmediateLabels>().list; }
}  // namespace

void ImmediateGui::label(float x, float y, float width, float height, std::string text, int fontSize, Color color) {
    labels().push_back({x, y, width, height, std::move(text), fontSize, color});
}

// Leaves an empty list behind, so a label must be asked for again to appear in the next batch.
std::vector<ImmediateLabel> ImmediateGui::take() { return std::exchange(labels(), {}); }

}  // namespace hx::ui
