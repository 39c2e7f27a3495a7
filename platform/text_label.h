#pragma once
// A line (or lines, split at '\n') of text placed in the world, like the countdown below a wave preview.
// The text is centred vertically on the object; alignment decides where the object's point lies
// horizontally.

#include <string>

#include "platform/component.h"
#include "platform/math.h"

namespace hx {

enum class TextAlignment { Left, Center, Right };

class TextLabel : public Component {
public:
    TextLabel() : Component(Kind::Label) {}
    std::string text;
    Color color = Color::white();
    float characterSize = 0.5f;  // height of one line in world units (before the transform's scale)
    TextAlignment alignment = TextAlignment::Center;
    int sortingOrder = 20;
};

}  // namespace hx
