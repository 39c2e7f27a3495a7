#pragma once
// The rectangle of an interface element, placed inside its parent's rectangle (or the whole canvas) by
// anchors: anchorMin and anchorMax are fractions of the parent rectangle; equal anchors pin the element
// to one point, different ones stretch it. The pivot (a fraction of the element's own rectangle) sits at
// anchoredPosition from the anchors' reference point; sizeDelta is the size beyond the anchors' span.
// All lengths are canvas units; the object's transform scale scales the element around its pivot.

#include "platform/component.h"
#include "platform/math.h"

namespace hx::ui {

class Canvas;

struct Rect {
    Vec2 min;
    Vec2 size;
    Vec2 max() const { return min + size; }
    Vec2 center() const { return min + size * 0.5f; }
    bool contains(Vec2 p) const {
        return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
    }
};

class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{};
    Vec2 sizeDelta{100.f, 100.f};

    // Size of the rectangle in canvas units, before this object's scale.
    Vec2 rectSize() const;
    // The rectangle on screen, in pixels with the origin bottom-left, after every scale.
    Rect screenRect() const;
    // Screen pixels per unit inside this element (canvas scale times the scales of its parents and itself).
    float pixelsPerUnit() const;
    // The canvas this element belongs to (on this object or a parent), or null.
    Canvas* canvas() const;

    // Pins the element's pivot to one point of its parent.
    void place(Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivotPoint = {0.5f, 0.5f});
    // Stretches the element over its parent, inset by `margin` on every side.
    void stretch(float margin = 0.f);

private:
    struct Layout {
        Rect rect;
        float childScaleX;
        float childScaleY;
    };
    Layout layout() const;
};

}  // namespace hx::ui
