#pragma once
// Position, scale and rotation about z of one object, relative to its parent.

#include "platform/math.h"

namespace hx {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}

    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p) { localPosition_ = p; }
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s) { localScale_ = s; }
    // Degrees, counter-clockwise.
    float localRotationZ() const { return localRotationZ_; }
    void setLocalRotationZ(float degrees) { localRotationZ_ = degrees; }

    Vec3 position() const { return transformPoint({0.f, 0.f, 0.f}); }
    void setPosition(Vec3 world);
    Vec3 lossyScale() const;
    float rotationZ() const;  // world rotation in degrees
    void setRotationZ(float worldDegrees);

    // Local point of this object -> world, and back; both follow every parent.
    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;

    Transform* parent() const;
    GameObject& gameObject() const { return owner_; }

private:
    GameObject& owner_;
    Vec3 localPosition_{};
    Vec3 localScale_{1.f, 1.f, 1.f};
    float localRotationZ_ = 0.f;
};

}  // namespace hx
