#pragma once
// Interface text inside its element's rectangle, wrapped at word boundaries to the rectangle's width.

#include <string>

#include "platform/ui/graphic.h"

namespace hx::ui {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

class Text : public Graphic {
public:
    Text() { raycastTarget = false; }
    std::string text;
    float fontSize = 48.f;  // line height in canvas units
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wrap = true;
    float lineSpacing = 1.f;
};

}  // namespace hx::ui
