#pragma once
// The common part of drawn interface elements: a colour, whether the element takes pointer presses,
// and a tint that controls (a pressed button) lay over the colour without changing it.

#include "platform/component.h"
#include "platform/math.h"

namespace hx::ui {

class RectTransform;

class Graphic : public Component {
public:
    Color color = Color::white();
    bool raycastTarget = true;
    // Set by controls (button states); multiplied with `color` when drawn.
    Color stateTint = Color::white();

    Color drawColor() const {
        return {color.r * stateTint.r, color.g * stateTint.g, color.b * stateTint.b, color.a * stateTint.a};
    }
    // The element's rectangle (the RectTransform on the same object), or null without one.
    RectTransform* rectTransform() const;
};

}  // namespace hx::ui
