#pragma once
// Draws one picture on the object's plane, centred on the object, turned and scaled with its transform.
// Renderers are drawn by sorting order (lower first), then from far to near (higher z first), then in
// creation order.

#include <string>

#include "platform/bounds.h"
#include "platform/component.h"
#include "platform/material.h"
#include "platform/math.h"

namespace hx {

class SpriteRenderer : public Component {
public:
    SpriteRenderer() : Component(Kind::Sprite) {}
    // A picture named in the content manifest. A name the manifest does not know is drawn as a flat
    // rectangle of the renderer's colour; an empty name draws nothing.
    std::string sprite;
    Color color = Color::white();
    MaterialRef material = defaultSpriteMaterial();
    int sortingOrder = 0;
    // Size in world units before the transform's scale; (0, 0) takes the picture's own size
    // (pixel size / pixels per unit), or 1 x 1 for a picture the manifest does not know.
    Vec2 size{};
    bool flipX = false;
    bool flipY = false;

    // The size of the drawn rectangle in the object's own units.
    Vec2 localSize() const;
    // The world-space box around the drawn rectangle (turned rectangles give their enclosing box).
    Bounds bounds() const;
    // The four corners in world space: bottom-left, bottom-right, top-right, top-left.
    void worldCorners(Vec3 out[4]) const;
};

}  // namespace hx
