#pragma once
// Ready-made looks for the effects the game shows. Each call sets up an effect (it does not start it
// when playOnAwake is off; most presets play once on becoming active). Sizes are in world units,
// for a map whose hexagons are 1 unit wide.

#include "platform/math.h"

namespace hx {

class ParticleSystem;

namespace effects {

// Droplets thrown up and falling back where a healing drop lands.
void splash(ParticleSystem& ps, Color color);
// Leaves scattered and drifting down when a plant dies (also the win window's bursts).
void leafBurst(ParticleSystem& ps, Color color, int count = 14);
// Expanding rings from the centre: the finishing ripple over a cleaned map.
void ripple(ParticleSystem& ps, Color color, float reach = 6.f);
// Twinkling stars around a newly opened puzzle.
void sparkle(ParticleSystem& ps, Color color);
// A soft pulsing glow that never ends (portal markers). `size` is the glow's diameter.
void glow(ParticleSystem& ps, Color color, float size = 1.3f);
// Specks circling slowly around the centre (the turning part of a portal marker).
void orbit(ParticleSystem& ps, Color color, float radius = 0.45f);

}  // namespace effects
}  // namespace hx
