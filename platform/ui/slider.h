#pragma once
// A horizontal slider (the menu's music and effects volume). Pressing or dragging over it sets the value
// from the pointer's place along the element; the fill stretches from the left to the value and the
// handle sits at it. onValueChanged is called with the new value whenever it changes; onRelease with the
// value when a press on the slider ends (the end of a drag), for what should happen once per drag.

#include <functional>

#include "platform/component.h"

namespace hx::ui {

class RectTransform;

class Slider : public Component {
public:
    float minValue = 0.f;
    float maxValue = 1.f;
    bool wholeNumbers = false;
    bool interactable = true;
    std::function<void(float)> onValueChanged;
    std::function<void(float)> onRelease;
    RectTransform* fillRect = nullptr;    // anchors set to span 0 .. value
    RectTransform* handleRect = nullptr;  // anchors set to the value

    float value() const { return value_; }
    void setValue(float v);
    void setValueWithoutNotify(float v);
    float normalizedValue() const;

    void onStart() override { refresh(); }
    void onPointerDown(const PointerEvent& e) override;
    void onDrag(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;

private:
    void setFromScreenX(float x);
    void set(float v, bool notify);
    void refresh();
    float value_ = 0.f;
};

}  // namespace hx::ui
