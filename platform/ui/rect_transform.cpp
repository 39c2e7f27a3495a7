/*
 * Works out where an interface element lies on screen from its anchors, pivot and scales. layout
 * does the arithmetic, calling itself up the chain of parents until it reaches a canvas or a
 * parent without a RectTransform. Nothing is cached, so each query sees the current fields but
 * pays for the whole walk. The other queries pick their part of that result, while place and
 * stretch only write the fields it reads.
 */
#include "platform/ui/rect_transform.h"

#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/ui/canvas.h"

namespace hx::ui {

Canvas* RectTransform::canvas() const { return gameObject().getComponentInParent<Canvas>(); }

RectTransform::Layout RectTransform::layout() const {
    Rect parentRect;
    float sx = 1.f, sy = 1.f;  // pixels per canvas unit inside the parent
    RectTransform* parentRt = nullptr;
    // A canvas object is the root of its elements: its own rectangle is the whole screen.
    if (!gameObject().getComponent<Canvas>()) {
        if (auto* p = gameObject().parent()) parentRt = p->getComponent<RectTransform>();
    }
    if (parentRt) {
        Layout pl = parentRt->layout();
        parentRect = pl.rect;
        sx = pl.childScaleX;
        sy = pl.childScaleY;
    } else {
        // A parent without a RectTransform breaks the chain: the element is then laid out against
        // the whole screen.
        Canvas* c = canvas();
        float f = c ? c->scaleFactor() : 1.f;
        parentRect = {{0.f, 0.f}, Engine::current().screenSize()};
        sx = sy = f;
        // Returns before anchors, offsets and local scale are read, so none of them affect a
        // canvas object.
        if (gameObject().getComponent<Canvas>()) return {parentRect, sx, sy};
    }
    Vec2 aMin{parentRect.min.x + anchorMin.x * parentRect.size.x, parentRect.min.y + anchorMin.y * parentRect.size.y};
    Vec2 span{(anchorMax.x - anchorMin.x) * parentRect.size.x, (anchorMax.y - anchorMin.y) * parentRect.size.y};
    // For a parent 1000 pixels wide, anchors 0 to 1, sizeDelta -20 and scale 2, the width is 1000
    // - 40 = 960.
    Vec2 ownSize{span.x + sizeDelta.x * sx, span.y + sizeDelta.y * sy};
    Vec2 pivotAt{aMin.x + span.x * pivot.x + anchoredPosition.x * sx,
                 aMin.y + span.y * pivot.y + anchoredPosition.y * sy};
    Vec3 ls = transform().localScale();
    Vec2 size{ownSize.x * ls.x, ownSize.y * ls.y};
    // The pivot stays put under scaling: width 200, pivot 0.5 at x 500 and scale 2 give 300 to
    // 700.
    Rect r{{pivotAt.x - size.x * pivot.x, pivotAt.y - size.y * pivot.y}, size};
    return {r, sx * ls.x, sy * ls.y};
}

Rect RectTransform::screenRect() const { return layout().rect; }

Vec2 RectTransform::rectSize() const {
    // The rectangle and the scale inside it both carry this object's own scale, which cancels out.
    Layout l = layout();
    float px = l.childScaleX, py = l.childScaleY;
    return {px != 0.f ? l.rect.size.x / px : 0.f, py != 0.f ? l.rect.size.y / py : 0.f};
}

float RectTransform::pixelsPerUnit() const { return layout().childScaleY; }

void RectTransform::place(Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivotPoint) {
    anchorMin = anchorMax = anchor;
    pivot = pivotPoint;
    anchoredPosition = position;
    sizeDelta = size;
}

void RectTransform::stretch(float margin) {
    anchorMin = {0.f, 0.f};
    anchorMax = {1.f, 1.f};
    pivot = {0.5f, 0.5f};
    anchoredPosition = {};
    // Twice the margin, because the centred pivot splits the reduction equally between opposite
    // sides.
    sizeDelta = {-2.f * margin, -2.f * margin};
}

}  // namespace hx::ui
