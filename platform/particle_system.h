#pragma once
// Particle effects: bursts and continuous emission of small pictures that fly, fall, turn, grow or shrink
// and fade over their life. Effects run on the game clock (they stand still while the time scale is 0).
//
// The drawing layer reads particles() and draws each one as a square picture of particleSize() in
// particleColor(), centred on particleWorldPosition().

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"

namespace hx {

// A piecewise-linear curve over a particle's life (t from 0 at birth to 1 at death).
struct ScalarCurve {
    std::vector<std::pair<float, float>> keys{{0.f, 1.f}};  // (t, value), t ascending
    static ScalarCurve constant(float v) { return {{{0.f, v}}}; }
    static ScalarCurve linear(float from, float to) { return {{{0.f, from}, {1.f, to}}}; }
    float evaluate(float t) const;
};

// A piecewise-linear colour ramp over t in [0, 1].
struct ColorGradient {
    std::vector<std::pair<float, Color>> keys{{0.f, Color::white()}};
    static ColorGradient constant(Color c) { return {{{0.f, c}}}; }
    static ColorGradient linear(Color from, Color to) { return {{{0.f, from}, {1.f, to}}}; }
    Color evaluate(float t) const;
};

// A number drawn uniformly between two constants (equal for a fixed value).
struct MinMaxCurve {
    float min = 1.f;
    float max = 1.f;
    constexpr MinMaxCurve() = default;
    constexpr MinMaxCurve(float v) : min(v), max(v) {}
    constexpr MinMaxCurve(float lo, float hi) : min(lo), max(hi) {}
};

// The colour a particle is born with.
struct MinMaxGradient {
    enum class Mode {
        Color,               // always `color`
        TwoColors,           // a random mix between `color` and `colorMax`
        Gradient,            // `gradient` sampled at the effect's time within its duration
        RandomFromGradient,  // `gradient` sampled at a random point
    };
    Mode mode = Mode::Color;
    Color color = Color::white();
    Color colorMax = Color::white();
    ColorGradient gradient;

    static MinMaxGradient solid(Color c) { return {Mode::Color, c, c, ColorGradient::constant(c)}; }
    static MinMaxGradient between(Color a, Color b) { return {Mode::TwoColors, a, b, ColorGradient::linear(a, b)}; }
};

struct ParticleBurst {
    float time = 0.f;  // seconds after the start (after the start delay)
    int count = 10;
    int cycles = 1;
    float interval = 0.1f;
};

enum class EmitterShape {
    Point,   // from the centre, in a random direction of the arc
    Circle,  // from a random point of a disc of `radius` (or its edge), moving outward
};

class ParticleSystem : public Component {
public:
    ParticleSystem() : Component(Kind::Particles) {}
    struct Particle {
        Vec3 position;  // world space, or the object's space when !worldSpace
        Vec3 velocity;
        float age = 0.f;
        float lifetime = 1.f;
        float startSize = 1.f;
        float rotation = 0.f;       // degrees
        float rotationSpeed = 0.f;  // degrees per second
        Color startColor = Color::white();
    };

    // --- main settings ---
    float duration = 1.f;  // length of one emission cycle, seconds
    bool looping = false;
    bool playOnAwake = true;  // starts when it becomes active
    float startDelay = 0.f;   // seconds before anything is emitted
    MinMaxCurve startLifetime{1.f};
    MinMaxCurve startSpeed{1.f};
    MinMaxCurve startSize{0.2f};
    MinMaxCurve startRotation{0.f};
    MinMaxCurve rotationSpeed{0.f};
    MinMaxGradient startColor;
    Vec2 gravity{};          // world units per second squared
    float drag = 0.f;        // fraction of speed lost per second
    bool worldSpace = true;  // particles stay where they were emitted when the object moves
    int maxParticles = 1000;
    bool destroyWhenDone = false;  // the object removes itself once the effect has ended

    // --- emission ---
    float rateOverTime = 0.f;  // particles per second while the cycle runs
    std::vector<ParticleBurst> bursts;

    // --- shape ---
    EmitterShape shape = EmitterShape::Point;
    float radius = 0.f;
    bool emitFromEdge = false;
    float arcDegrees = 360.f;  // directions from 0 (toward +x) to this angle, counter-clockwise
    float arcStart = 0.f;

    // --- over the life of a particle ---
    ScalarCurve sizeOverLifetime;     // multiplies startSize
    ColorGradient colorOverLifetime;  // multiplies the start colour

    // --- look ---
    std::string sprite = "particles/soft";  // drawn as a soft disc in the colour when unknown
    bool additive = false;
    int sortingOrder = 30;

    // --- control ---
    void play();
    void stop(bool clearParticles = false);  // no more emission; living particles finish their life
    void clear();
    void emit(int count);
    bool isPlaying() const { return playing_; }
    // Playing, or particles still alive.
    bool isAlive() const { return playing_ || !particles_.empty(); }
    // Seconds since play(), including the start delay.
    float playTime() const { return time_; }
    void seed(std::uint32_t s) { rng_.seed(s); }

    // Advances the effect by dt seconds (the engine calls it with the frame's game-clock step).
    void simulate(float dt);

    const std::vector<Particle>& particles() const { return particles_; }
    Vec3 particleWorldPosition(const Particle& p) const;
    float particleSize(const Particle& p) const;
    Color particleColor(const Particle& p) const;

    void onEnable() override;
    void update() override;

private:
    float random01();
    float sample(const MinMaxCurve& c);
    void emitOne();

    std::vector<Particle> particles_;
    std::vector<int> burstCyclesDone_;
    std::minstd_rand rng_{nextSeed()};
    float time_ = 0.f;
    float rateCarry_ = 0.f;
    bool playing_ = false;
    bool everPlayed_ = false;
    static std::uint32_t nextSeed();
};

}  // namespace hx
