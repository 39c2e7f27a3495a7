#pragma once
// A screen-overlay interface canvas. Elements below it (RectTransform, Image, Text, Button, Slider) are
// laid out in canvas units; the scale factor turns canvas units into screen pixels. With
// ScaleWithScreenSize the canvas is laid out for the reference size (a 1080 x 1920 portrait phone by
// default) and scaled to the real screen; with ConstantPixelSize one unit is `constantScaleFactor` pixels.
//
// Canvases are drawn over the world, lower sorting order first. Interface elements take pointer presses
// before world objects: a press over an image that is a raycast target goes to the interface (and not to
// the map below), which is what makes an open window modal.

#include <vector>

#include "platform/component.h"
#include "platform/input.h"
#include "platform/math.h"

namespace hx::ui {

class Canvas : public Component, public PointerRaycaster {
public:
    Canvas() : Component(Kind::Canvas) {}

    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

    ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
    Vec2 referenceResolution{1080.f, 1920.f};
    // 0 matches the width, 1 the height, between them a geometric blend.
    float matchWidthOrHeight = 0.f;
    float constantScaleFactor = 1.f;
    int sortingOrder = 0;
    bool blocksRaycasts = true;

    // Screen pixels per canvas unit.
    float scaleFactor() const;
    // The whole screen in canvas units.
    Vec2 sizeInUnits() const;

    // Active canvases, lowest sorting order first (creation order among equals).
    static std::vector<Canvas*> activeCanvases();
    // The interface object a press at this screen point goes to, or null (over no interface element).
    static GameObject* raycastAll(Vec2 screen);

    GameObject* raycast(Vec2 screenPosition) override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    bool registered_ = false;
};

}  // namespace hx::ui
