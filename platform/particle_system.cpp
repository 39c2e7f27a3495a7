/*
 * Runs an effect on its own clock. simulate() first moves and removes the living particles, then
 * works out from the time just passed which bursts and how much steady emission are due, and
 * emitOne() builds each new particle. Starting values are drawn at birth from the effect's own
 * random stream, while size and colour over life are computed from age when asked for. Timed
 * emission needs play() first; emit() works on a stopped effect too.
 */
#include "platform/particle_system.h"

#include <algorithm>
#include <cmath>

#include "platform/game_object.h"
#include "platform/time.h"

namespace hx {
namespace {

Color lerp(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Keys are searched in order, so they must ascend in t; outside their range the nearest end value
// holds. With keys (0, 0), (0.5, 1), (1, 0) and t = 0.75 the last pair is used, u = 0.25 / 0.5 =
// 0.5 and the result is 0.5.
template <class V, class Lerp>
V evaluateKeys(const std::vector<std::pair<float, V>>& keys, float t, V fallback, Lerp mix) {
    if (keys.empty()) return fallback;
    if (t <= keys.front().first) return keys.front().second;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].first) {
            float span = keys[i].first - keys[i - 1].first;
            float u = span > 0.f ? (t - keys[i - 1].first) / span : 1.f;
            return mix(keys[i - 1].second, keys[i].second, u);
        }
    }
    return keys.back().second;
}

}  // namespace

float ScalarCurve::evaluate(float t) const {
    return evaluateKeys(keys, t, 1.f, [](float a, float b, float u) { return a + (b - a) * u; });
}

Color ColorGradient::evaluate(float t) const { return evaluateKeys(keys, t, Color::white(), lerp); }

std::uint32_t ParticleSystem::nextSeed() {
    // Effects get their own random stream so that they never take numbers from the game's.
    static std::uint32_t counter = 0x2545F491u;
    counter = counter * 1664525u + 1013904223u;
    return counter | 1u;
}

float ParticleSystem::random01() {
    return static_cast<float>(rng_() - rng_.min()) / static_cast<float>(rng_.max() - rng_.min());
}

float ParticleSystem::sample(const MinMaxCurve& c) {
    return c.min == c.max ? c.min : c.min + (c.max - c.min) * random01();
}

void ParticleSystem::onEnable() {
    // everPlayed_ keeps an effect that has ended or was stopped from starting again when its
    // object is switched off and on.
    if (playOnAwake && !everPlayed_) play();
}

void ParticleSystem::play() {
    if (playing_) return;
    playing_ = true;
    everPlayed_ = true;
    time_ = 0.f;
    rateCarry_ = 0.f;
    burstCyclesDone_.assign(bursts.size(), 0);
}

void ParticleSystem::stop(bool clearParticles) {
    playing_ = false;
    if (clearParticles) particles_.clear();
}

void ParticleSystem::clear() { particles_.clear(); }

void ParticleSystem::emit(int count) {
    for (int i = 0; i < count; ++i) emitOne();
}

void ParticleSystem::emitOne() {
    if (static_cast<int>(particles_.size()) >= maxParticles) return;
    Particle p;
    float angle = (arcStart + arcDegrees * random01()) * kDegToRad;
    Vec3 dir{std::cos(angle), std::sin(angle), 0.f};
    Vec3 local{};
    if (shape == EmitterShape::Circle && radius > 0.f) {
        // The square root spreads points evenly over the disc: half the radius holds a quarter of
        // the area, and a draw of 0.25 gives r = 0.5 * radius.
        float r = emitFromEdge ? radius : radius * std::sqrt(random01());
        local = dir * r;
    }
    float speed = sample(startSpeed);
    p.lifetime = std::max(0.001f, sample(startLifetime));
    p.startSize = sample(startSize);
    p.rotation = sample(startRotation);
    p.rotationSpeed = sample(rotationSpeed);
    switch (startColor.mode) {
        case MinMaxGradient::Mode::Color:
            p.startColor = startColor.color;
            break;
        case MinMaxGradient::Mode::TwoColors:
            p.startColor = lerp(startColor.color, startColor.colorMax, random01());
            break;
        case MinMaxGradient::Mode::Gradient:
            p.startColor = startColor.gradient.evaluate(
                duration > 0.f ? std::fmod(std::max(0.f, time_ - startDelay), duration) / duration : 0.f);
            break;
        case MinMaxGradient::Mode::RandomFromGradient:
            p.startColor = startColor.gradient.evaluate(random01());
            break;
    }
    if (worldSpace) {
        // Position and direction follow the emitter's transform at the moment of emission.
        Vec3 origin = transform().transformPoint({0.f, 0.f, 0.f});
        p.position = transform().transformPoint(local);
        // Subtracting the origin leaves the direction as turned and scaled by the object; dividing
        // by its length takes the scale out again, so startSpeed stays in world units per second.
        // An object scaled to zero gives a particle at rest.
        Vec3 tip = transform().transformPoint(dir);
        Vec3 d = tip - origin;
        float len = d.length();
        p.velocity = len > 0.f ? d * (speed / len) : Vec3{};
        p.position.z = origin.z;
    } else {
        p.position = local;
        p.velocity = dir * speed;
    }
    particles_.push_back(p);
}

void ParticleSystem::update() { simulate(Time::deltaTime()); }

void ParticleSystem::simulate(float dt) {
    if (dt < 0.f) dt = 0.f;
    // Age and move the living particles first, so that new ones start at age 0.
    for (auto& p : particles_) {
        p.age += dt;
        p.velocity = p.velocity + Vec3(gravity) * dt;
        // The factor stops at 0, since a long step such as drag 5 with dt 0.25 would give -0.25
        // and send the particle backwards.
        if (drag > 0.f) p.velocity = p.velocity * std::max(0.f, 1.f - drag * dt);
        p.position = p.position + p.velocity * dt;
        p.rotation += p.rotationSpeed * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

    if (playing_) {
        float before = time_ - startDelay;
        time_ += dt;
        float after = time_ - startDelay;
        if (after >= 0.f) {
            float cycle = duration > 0.f ? duration : 1.f;
            float from = std::max(0.f, before);
            // Bursts may be set after play() (an effect set up right after it was added).
            if (burstCyclesDone_.size() != bursts.size()) burstCyclesDone_.resize(bursts.size(), 0);
            // A long step must not emit beyond the end: with duration 1 and a step from 0.9 to
            // 1.4, steady emission counts just 0.1 seconds.
            if (!looping) after = std::min(after, cycle);
            // Bursts: each burst (and each of its cycles) fires once when its time is passed; a looping
            // effect fires them again in every cycle.
            for (std::size_t i = 0; i < bursts.size(); ++i) {
                const ParticleBurst& b = bursts[i];
                for (;;) {
                    // One counter per burst encodes both loop and repeat. With cycle 1, time 0.2,
                    // three cycles 0.1 apart and done = 4, loop is 1 and within is 1, so the next
                    // firing is at 1 + 0.2 + 0.1 = 1.3. Repeating the check catches up on firings
                    // that a long step passed over.
                    int done = burstCyclesDone_[i];
                    int perLoop = std::max(1, b.cycles);
                    int loop = done / perLoop, within = done % perLoop;
                    float at = loop * cycle + b.time + within * b.interval;
                    if (!looping && loop > 0) break;
                    if (at > after) break;
                    emit(b.count);
                    ++burstCyclesDone_[i];
                }
            }
            if (rateOverTime > 0.f && after > from) {
                // The fraction carries over to later steps: at 10 per second and 60 steps per
                // second each step adds about 0.17, and truncating without the carry would emit
                // nothing.
                rateCarry_ += (after - from) * rateOverTime;
                int n = static_cast<int>(rateCarry_);
                rateCarry_ -= static_cast<float>(n);
                emit(n);
            }
            if (!looping && time_ - startDelay >= cycle) playing_ = false;
        }
    }
    // everPlayed_ protects an effect that is still waiting for its first play() from being removed
    // at once.
    if (destroyWhenDone && everPlayed_ && !isAlive()) destroy(gameObject());
}

Vec3 ParticleSystem::particleWorldPosition(const Particle& p) const {
    return worldSpace ? p.position : transform().transformPoint(p.position);
}

float ParticleSystem::particleSize(const Particle& p) const {
    float t = p.lifetime > 0.f ? std::clamp(p.age / p.lifetime, 0.f, 1.f) : 1.f;
    float s = p.startSize * sizeOverLifetime.evaluate(t);
    if (!worldSpace) s *= std::abs(transform().lossyScale().x);
    return s;
}

Color ParticleSystem::particleColor(const Particle& p) const {
    float t = p.lifetime > 0.f ? std::clamp(p.age / p.lifetime, 0.f, 1.f) : 1.f;
    Color m = colorOverLifetime.evaluate(t);
    return {p.startColor.r * m.r, p.startColor.g * m.g, p.startColor.b * m.b, p.startColor.a * m.a};
}

}  // namespace hx
