#pragma once
// Immediate-mode text over everything (the frame-rate label): a label asked for during a frame is drawn
// in that frame's drawing step and then forgotten. The labels belong to the current engine's run (there
// must be one) and to its main thread.

#include <string>
#include <vector>

#include "platform/math.h"

namespace hx::ui {

struct ImmediateLabel {
    // Rectangle in pixels from the top-left corner of the screen.
    float x, y, width, height;
    std::string text;
    int fontSize;  // pixels
    Color color;
};

class ImmediateGui {
public:
    static void label(float x, float y, float width, float height, std::string text, int fontSize, Color color);
    // The labels of this frame; the drawing layer takes them (and so clears the list).
    static std::vector<ImmediateLabel> take();
};

}  // namespace hx::ui
