/*
 * Each preset fills in the settings of a particle system that the caller supplies. splash,
 * leafBurst, ripple and sparkle run once and set destroyWhenDone; glow and orbit loop with it off,
 * so the caller has to end them. A field that a preset does not assign keeps the value it had, so
 * applying one preset over another can leave settings of the first behind. The particle's hue
 * comes from startColor, while the gradients over its lifetime stay white and mostly shape the
 * alpha.
 */
#include "platform/particle_presets.h"

#include "platform/particle_system.h"

namespace hx::effects {
namespace {
Color withAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }
// Moves each channel the fraction t of the way to white and keeps alpha: 0.5 with t = 0.6 becomes
// 0.8. With t from 0 to 1, channels in that range stay in it.
Color lighter(Color c, float t) { return {c.r + (1.f - c.r) * t, c.g + (1.f - c.g) * t, c.b + (1.f - c.b) * t, c.a}; }
}  // namespace

void splash(ParticleSystem& ps, Color color) {
    ps.duration = 0.6f;
    ps.looping = false;
    ps.startLifetime = {0.35f, 0.6f};
    ps.startSpeed = {1.6f, 3.2f};
    ps.startSize = {0.09f, 0.18f};
    ps.startColor = MinMaxGradient::between(color, lighter(color, 0.6f));
    ps.gravity = {0.f, -7.f};
    ps.shape = EmitterShape::Circle;
    ps.radius = 0.12f;
    // The arc runs from 20 to 160 degrees, so it lies evenly around 90.
    ps.arcStart = 20.f;
    ps.arcDegrees = 140.f;
    ps.bursts = {{0.f, 22, 1, 0.f}};
    ps.rateOverTime = 0.f;
    ps.sizeOverLifetime = ScalarCurve::linear(1.f, 0.3f);
    // Full alpha up to 0.7, then a fade to nothing, so droplets do not vanish abruptly.
    ps.colorOverLifetime = {{{0.f, Color::white()}, {0.7f, Color::white()}, {1.f, withAlpha(Color::white(), 0.f)}}};
    ps.sprite = "particles/droplet";
    ps.destroyWhenDone = true;
}

void leafBurst(ParticleSystem& ps, Color color, int count) {
    ps.duration = 1.2f;
    ps.looping = false;
    ps.startLifetime = {0.8f, 1.3f};
    ps.startSpeed = {0.6f, 1.6f};
    ps.startSize = {0.16f, 0.28f};
    ps.startRotation = {0.f, 360.f};
    // The range spans zero, so leaves can turn either way.
    ps.rotationSpeed = {-240.f, 240.f};
    ps.startColor = MinMaxGradient::between(color, lighter(color, 0.35f));
    ps.gravity = {0.f, -1.8f};
    ps.drag = 1.2f;
    ps.shape = EmitterShape::Circle;
    ps.radius = 0.2f;
    ps.arcStart = 0.f;
    ps.arcDegrees = 360.f;
    // The caller's count goes straight into the single burst; with the rate at 0 no other leaves
    // are emitted.
    ps.bursts = {{0.f, count, 1, 0.f}};
    ps.rateOverTime = 0.f;
    ps.sizeOverLifetime = ScalarCurve::linear(1.f, 0.6f);
    ps.colorOverLifetime = {{{0.f, Color::white()}, {0.6f, Color::white()}, {1.f, withAlpha(Color::white(), 0.f)}}};
    ps.sprite = "particles/leaf";
    ps.destroyWhenDone = true;
}

void ripple(ParticleSystem& ps, Color color, float reach) {
    ps.duration = 1.6f;
    ps.looping = false;
    ps.startLifetime = 1.2f;
    ps.startSpeed = 0.f;
    ps.startSize = 1.f;
    ps.startColor = MinMaxGradient::solid(color);
    ps.gravity = {};
    ps.shape = EmitterShape::Point;
    ps.bursts = {{0.f, 1, 3, 0.22f}};
    ps.rateOverTime = 0.f;
    // reach acts as a radius and is doubled into a width: a reach of 1.5 makes the curve run from
    // 0.3 to 3. The start size of 1 leaves these values unscaled.
    ps.sizeOverLifetime = ScalarCurve::linear(0.3f, reach * 2.f);
    ps.colorOverLifetime = {{{0.f, withAlpha(Color::white(), 0.9f)}, {1.f, withAlpha(Color::white(), 0.f)}}};
    ps.sprite = "particles/ring";
    ps.additive = true;
    ps.destroyWhenDone = true;
}

void sparkle(ParticleSystem& ps, Color color) {
    ps.duration = 1.2f;
    ps.looping = false;
    ps.startLifetime = {0.5f, 0.9f};
    ps.startSpeed = {0.15f, 0.5f};
    ps.startSize = {0.12f, 0.26f};
    ps.startRotation = {0.f, 90.f};
    ps.rotationSpeed = {-90.f, 90.f};
    ps.startColor = MinMaxGradient::between(Color::white(), color);
    ps.gravity = {0.f, 0.3f};
    ps.shape = EmitterShape::Circle;
    ps.radius = 0.55f;
    ps.emitFromEdge = true;
    ps.arcDegrees = 360.f;
    ps.bursts = {{0.f, 14, 1, 0.f}};
    // Adds to the burst: 16 a second over 1.2 seconds is about 19 more sparks after the first 14.
    ps.rateOverTime = 16.f;
    ps.sizeOverLifetime = {{{0.f, 0.2f}, {0.3f, 1.f}, {1.f, 0.f}}};
    ps.colorOverLifetime = ColorGradient::constant(Color::white());
    ps.sprite = "particles/spark";
    ps.additive = true;
    ps.destroyWhenDone = true;
}

void glow(ParticleSystem& ps, Color color, float size) {
    ps.duration = 1.f;
    ps.looping = true;
    ps.startLifetime = 1.6f;
    ps.startSpeed = 0.f;
    // A size of 2 gives particles from 1.7 to 2, so overlapping ones differ slightly.
    ps.startSize = {size * 0.85f, size};
    ps.startColor = MinMaxGradient::solid(color);
    ps.shape = EmitterShape::Point;
    ps.bursts = {};
    ps.rateOverTime = 2.5f;
    ps.sizeOverLifetime = ScalarCurve::linear(0.7f, 1.1f);
    // Alpha starts and ends at 0, so particles of the endless loop come and go without a visible
    // pop.
    ps.colorOverLifetime = {{{0.f, withAlpha(Color::white(), 0.f)},
                             {0.4f, withAlpha(Color::white(), 0.55f)},
                             {1.f, withAlpha(Color::white(), 0.f)}}};
    ps.sprite = "portals/PortalGlow";
    ps.additive = true;
    ps.worldSpace = false;
    ps.destroyWhenDone = false;
    // At 2.5 a second a new particle comes only every 0.4 seconds, so two are emitted right away.
    // This stays last because the settings above must be in place first.
    ps.emit(2);
}

void orbit(ParticleSystem& ps, Color color, float radius) {
    ps.duration = 1.f;
    ps.looping = true;
    ps.startLifetime = {1.0f, 1.4f};
    ps.startSpeed = {0.05f, 0.15f};
    ps.startSize = {0.06f, 0.12f};
    ps.startColor = MinMaxGradient::between(color, lighter(color, 0.7f));
    ps.shape = EmitterShape::Circle;
    ps.radius = radius;
    ps.emitFromEdge = true;
    // With lifetimes of 1.0 to 1.4 seconds this keeps roughly 9 to 13 particles alive at a time.
    ps.rateOverTime = 9.f;
    // Size grows from 0 and shrinks back to 0, which hides the start and end of each particle
    // while the colour stays constant.
    ps.sizeOverLifetime = {{{0.f, 0.f}, {0.3f, 1.f}, {1.f, 0.f}}};
    ps.colorOverLifetime = ColorGradient::constant(Color::white());
    ps.sprite = "particles/soft";
    ps.additive = true;
    ps.worldSpace = false;
    ps.destroyWhenDone = false;
}

}  // namespace hx::effects
