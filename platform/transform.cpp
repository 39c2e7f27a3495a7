/*
 * Maps points between an object's own space and the world through its chain of parents. World
 * values are computed from local ones on each call, and the setters convert world input into the
 * parent's space before storing it.
 */
#include "platform/transform.h"

#include <cmath>

#include "platform/game_object.h"

namespace hx {

Transform* Transform::parent() const {
    auto* p = owner_.parent();
    return p ? &p->transform() : nullptr;
}

Vec3 Transform::transformPoint(Vec3 local) const {
    float rad = localRotationZ_ * kDegToRad;
    float c = std::cos(rad), s = std::sin(rad);
    // Scale, then turn, then shift: (1, 0) with scale 2, 90 degrees and position (5, 0) lands at
    // about (5, 2) in the parent's space.
    float sx = local.x * localScale_.x, sy = local.y * localScale_.y;
    Vec3 p{c * sx - s * sy + localPosition_.x, s * sx + c * sy + localPosition_.y,
           local.z * localScale_.z + localPosition_.z};
    if (localRotationZ_ == 0.f) p = {sx + localPosition_.x, sy + localPosition_.y, p.z};
    if (auto* par = parent()) return par->transformPoint(p);
    return p;
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
    Vec3 p = world;
    // Undoes transformPoint backwards, so the outermost parent is taken off first.
    if (auto* par = parent()) p = par->inverseTransformPoint(world);
    p = p - localPosition_;
    if (localRotationZ_ != 0.f) {
        float rad = -localRotationZ_ * kDegToRad;
        float c = std::cos(rad), s = std::sin(rad);
        p = {c * p.x - s * p.y, s * p.x + c * p.y, p.z};
    }
    // A zero scale flattens its axis, so the coordinate cannot be recovered; 0 replaces what would
    // be infinity or NaN.
    auto safeDiv = [](float a, float b) { return b == 0.f ? 0.f : a / b; };
    return {safeDiv(p.x, localScale_.x), safeDiv(p.y, localScale_.y), safeDiv(p.z, localScale_.z)};
}

void Transform::setPosition(Vec3 world) {
    if (auto* par = parent()) {
        localPosition_ = par->inverseTransformPoint(world);
    } else {
        localPosition_ = world;
    }
}

Vec3 Transform::lossyScale() const {
    Vec3 s = localScale_;
    for (auto* p = parent(); p; p = p->parent()) {
        auto ps = p->localScale();
        s = {s.x * ps.x, s.y * ps.y, s.z * ps.z};
    }
    return s;
}

float Transform::rotationZ() const {
    float r = localRotationZ_;
    for (auto* p = parent(); p; p = p->parent()) r += p->localRotationZ();
    return r;
}

void Transform::setRotationZ(float worldDegrees) {
    float parentRot = parent() ? parent()->rotationZ() : 0.f;
    // The result is not wrapped: 30 under a parent at 270 stores -240.
    localRotationZ_ = worldDegrees - parentRot;
}

}  // namespace hx
