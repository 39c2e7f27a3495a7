#pragma once
// A picture (or a flat rectangle of its colour) filling its element's rectangle.

#include <string>

#include "platform/ui/graphic.h"

namespace hx::ui {

class Image : public Graphic {
public:
    enum class Type {
        Simple,  // the picture stretched over the rectangle
        Sliced,  // nine-slice: corners keep their size, edges and middle stretch (manifest insets)
        Filled,  // only the left `fillAmount` of the picture is shown (bars)
    };
    // A picture named in the content manifest; empty or unknown draws a flat rectangle of the colour.
    std::string sprite;
    Type type = Type::Simple;
    float fillAmount = 1.f;
    bool preserveAspect = false;
};

}  // namespace hx::ui
