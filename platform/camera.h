#pragma once
// The orthographic camera: it looks at the world plane from the front; orthographicSize is half the
// visible height in world units. Screen pixels have their origin at the bottom-left corner.

#include "platform/component.h"
#include "platform/math.h"

namespace hx {

class Camera : public Component {
public:
    Camera() : Component(Kind::Camera) {}
    float orthographicSize = 5.f;
    Color backgroundColor = Color::rgb(0x1b2330);
    bool isMain = true;

    // The first active main camera, or null.
    static Camera* main();

    Vec3 screenToWorld(Vec2 screen) const;
    Vec2 worldToScreen(Vec3 world) const;
    // Viewport coordinates run from (0, 0) bottom-left to (1, 1) top-right.
    Vec3 viewportToWorld(Vec2 viewport) const;
    Vec2 worldToViewport(Vec3 world) const;
    float aspect() const;
};

}  // namespace hx
