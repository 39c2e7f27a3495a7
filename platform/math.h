/*
 * Plain arithmetic on values: operators return new objects and change neither operand. Equality is
 * defaulted and compares member by member, so float types match only on exactly equal numbers. The
 * hash at the end works with Vec3i equality to let cells serve as keys in unordered containers.
 */
#pragma once
// Small value types shared by the whole game: vectors, integer vectors, colours and integer boxes.

#include <cmath>
#include <cstdint>
#include <functional>

namespace hx {

struct Vec2 {
    float x = 0.f, y = 0.f;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    // There is no check for zero: s must not be 0 if a finite result is needed.
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr bool operator==(const Vec2&) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    float x = 0.f, y = 0.f, z = 0.f;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0.f) : x(x_), y(y_), z(z_) {}
    // Explicit, so a Vec2 does not silently become a Vec3 with z at 0.
    constexpr explicit Vec3(Vec2 v) : x(v.x), y(v.y), z(0.f) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr bool operator==(const Vec3&) const = default;
    constexpr Vec2 xy() const { return {x, y}; }
    float length() const { return std::sqrt(x * x + y * y + z * z); }
};

struct Vec2i {
    int x = 0, y = 0;
    constexpr bool operator==(const Vec2i&) const = default;
    constexpr Vec2i operator+(Vec2i o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2i operator-(Vec2i o) const { return {x - o.x, y - o.y}; }
};

struct Vec3i {
    int x = 0, y = 0, z = 0;
    constexpr bool operator==(const Vec3i&) const = default;
};

struct Color {
    // A default colour is opaque white, not transparent; use clear() for that.
    float r = 1.f, g = 1.f, b = 1.f, a = 1.f;
    constexpr bool operator==(const Color&) const = default;
    static constexpr Color white() { return {1.f, 1.f, 1.f, 1.f}; }
    static constexpr Color black() { return {0.f, 0.f, 0.f, 1.f}; }
    static constexpr Color clear() { return {0.f, 0.f, 0.f, 0.f}; }
    // From 0xRRGGBB and an optional alpha.
    static constexpr Color rgb(std::uint32_t hex, float alpha = 1.f) {
        // 0xFF8000 gives r = 1, g = 128/255 (about 0.502) and b = 0. Bits above the lowest 24 are
        // ignored.
        return {((hex >> 16) & 0xff) / 255.f, ((hex >> 8) & 0xff) / 255.f, (hex & 0xff) / 255.f, alpha};
    }
};

// An integer box of cells: position is the lower corner, size the extent (end exclusive).
struct BoundsInt {
    Vec3i position;
    Vec3i size;
    constexpr Vec3i max() const { return {position.x + size.x, position.y + size.y, position.z + size.z}; }
    // With position.x -1 and size.x 2, cells -1 and 0 are inside and 1 is not. A size of 0 on one
    // axis makes the box empty, so a flat layer needs size.z of 1.
    constexpr bool contains(Vec3i c) const {
        return c.x >= position.x && c.y >= position.y && c.z >= position.z && c.x < position.x + size.x &&
               c.y < position.y + size.y && c.z < position.z + size.z;
    }
    constexpr bool operator==(const BoundsInt&) const = default;
};

constexpr float kDegToRad = 3.14159265358979323846f / 180.f;

}  // namespace hx

template <>
struct std::hash<hx::Vec3i> {
    std::size_t operator()(const hx::Vec3i& v) const noexcept {
        // The cast to 32 bits keeps a negative coordinate from sign-extending into the upper half:
        // -1 enters as 0xFFFFFFFF.
        std::uint64_t h = static_cast<std::uint32_t>(v.x);
        // Multiplication binds tighter than ^, so the earlier coordinates are scrambled before the
        // next is mixed in, which makes their order matter.
        h = h * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint32_t>(v.y);
        h = h * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint32_t>(v.z);
        return static_cast<std::size_t>(h);
    }
};
