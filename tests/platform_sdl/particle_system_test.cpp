// Particle effects: delay, bursts, continuous emission, life, colour and size over life, the game clock.
#include <gtest/gtest.h>

#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/particle_presets.h"
#include "platform/particle_system.h"

namespace {

using hx::Color;
using hx::ParticleSystem;

// Checks particle systems by feeding them time in chosen steps and comparing counts, positions,
// sizes and colours with values worked out by hand. Most tests take a system from make(), set its
// fields, start it with play() or emit() and advance it with simulate(), so no real time is
// involved. The game clock test instead lets engine.frame() advance the effect. Each test gets a
// fresh fixture and so its own engine.
struct ParticleFixture : ::testing::Test {
    hx::Engine engine;
    ParticleSystem& make() {
        auto& o = hx::GameObject::create("Effect");
        auto& ps = o.addComponent<ParticleSystem>();
        // Nothing may start on its own: each test sets its fields first and then chooses the
        // moment to start.
        ps.playOnAwake = false;
        return ps;
    }
};

TEST_F(ParticleFixture, BurstWaitsForTheStartDelayAndFiresOnce) {
    auto& ps = make();
    ps.startDelay = 0.5f;
    // Time after the delay, particles, repeats, gap between repeats: this burst is due at 0.5 +
    // 0.1 = 0.6 s.
    ps.bursts = {{0.1f, 12, 1, 0.f}};
    ps.startLifetime = 10.f;
    ps.play();
    ps.simulate(0.5f);
    EXPECT_EQ(ps.particles().size(), 0u) << "delay 0.5 + burst time 0.1 not reached";
    ps.simulate(0.15f);
    EXPECT_EQ(ps.particles().size(), 12u);
    // Total 1.65 s, which is 1.15 s after the delay and so past the cycle's end; the 10 s lifetime
    // keeps all 12 particles countable.
    ps.simulate(0.5f);
    ps.simulate(0.5f);
    EXPECT_EQ(ps.particles().size(), 12u) << "a burst of a one-shot effect fires once";
    EXPECT_FALSE(ps.isPlaying()) << "the cycle of 1 s has ended";
    EXPECT_TRUE(ps.isAlive()) << "its particles still live";
}

TEST_F(ParticleFixture, RepeatedBurstsAndLoopingCycles) {
    auto& ps = make();
    ps.duration = 1.f;
    ps.looping = true;
    // Longer than the whole test, so the particle count equals the number emitted so far.
    ps.startLifetime = 100.f;
    ps.bursts = {{0.f, 2, 3, 0.2f}};  // 2 at 0, 0.2 and 0.4 of every cycle
    ps.play();
    ps.simulate(0.3f);
    EXPECT_EQ(ps.particles().size(), 4u);
    ps.simulate(0.2f);
    EXPECT_EQ(ps.particles().size(), 6u);
    ps.simulate(0.6f);  // t = 1.1: the next cycle's first burst
    EXPECT_EQ(ps.particles().size(), 8u);
}

TEST_F(ParticleFixture, RateEmitsEvenlyAndParticlesDieAtTheirLifetime) {
    auto& ps = make();
    ps.duration = 5.f;
    ps.rateOverTime = 8.f;
    ps.startLifetime = 0.5f;
    ps.play();
    // 0.125 is exact in binary, so the steps add up without rounding and births and deaths fall on
    // exact step boundaries.
    for (int i = 0; i < 4; ++i) ps.simulate(0.125f);  // 0.5 s: 4 particles
    EXPECT_EQ(ps.particles().size(), 4u);
    for (int i = 0; i < 8; ++i) ps.simulate(0.125f);
    // Steady state: one particle per 0.125 s, each living 0.5 s.
    EXPECT_EQ(ps.particles().size(), 4u);
    // stop() ends emission only; the particles already out need up to their full 0.5 s to die.
    ps.stop();
    for (int i = 0; i < 4; ++i) ps.simulate(0.125f);
    EXPECT_FALSE(ps.isAlive());
}

TEST_F(ParticleFixture, MotionColourAndSizeOverLife) {
    auto& ps = make();
    ps.transform().setPosition({2.f, 3.f, 0.f});
    ps.startSpeed = 2.f;
    ps.arcDegrees = 0.f;  // straight toward +x
    ps.startLifetime = 1.f;
    ps.startSize = 0.4f;
    ps.gravity = {0.f, -1.f};
    ps.startColor = hx::MinMaxGradient::solid({1.f, 0.5f, 0.f, 1.f});
    ps.sizeOverLifetime = hx::ScalarCurve::linear(1.f, 0.f);
    ps.colorOverLifetime = hx::ColorGradient::linear(Color::white(), {1.f, 1.f, 1.f, 0.f});
    // emit() adds the particle at once, without play(); simulate() still moves and ages it.
    ps.emit(1);
    // One step to half of life: x = 2 + 2 * 0.5 = 3, the fall is 0.5 * 0.5 = 0.25, size 0.4 * 0.5
    // = 0.2. Splitting the step would change the fall.
    ps.simulate(0.5f);
    ASSERT_EQ(ps.particles().size(), 1u);
    const auto& p = ps.particles()[0];
    hx::Vec3 at = ps.particleWorldPosition(p);
    EXPECT_NEAR(at.x, 3.f, 1e-4f);
    EXPECT_NEAR(at.y, 3.f - 0.25f, 1e-4f);  // velocity updated before position, one step
    EXPECT_NEAR(ps.particleSize(p), 0.2f, 1e-5f);
    Color c = ps.particleColor(p);
    EXPECT_NEAR(c.g, 0.5f, 1e-5f);
    EXPECT_NEAR(c.a, 0.5f, 1e-5f);
}

TEST_F(ParticleFixture, WorldSpaceParticlesStayWhenTheEmitterMovesLocalOnesFollow) {
    auto& world = make();
    world.startSpeed = 0.f;
    world.startLifetime = 5.f;
    world.emit(1);
    auto& local = make();
    local.worldSpace = false;
    local.startSpeed = 0.f;
    local.startLifetime = 5.f;
    local.emit(1);
    // Moved after emission and with no simulate() in between, so the local particle's new position
    // must come from the transform at the moment of asking.
    world.transform().setPosition({5.f, 0.f, 0.f});
    local.transform().setPosition({5.f, 0.f, 0.f});
    EXPECT_FLOAT_EQ(world.particleWorldPosition(world.particles()[0]).x, 0.f);
    EXPECT_FLOAT_EQ(local.particleWorldPosition(local.particles()[0]).x, 5.f);
}

TEST_F(ParticleFixture, TwoColourStartStaysBetweenItsColours) {
    auto& ps = make();
    ps.startColor = hx::MinMaxGradient::between({0.f, 0.f, 1.f, 1.f}, {1.f, 0.f, 1.f, 1.f});
    ps.startLifetime = 5.f;
    ps.emit(200);
    // Starting from the opposite ends makes both range checks fail if no particle was emitted.
    float lo = 1.f, hi = 0.f;
    for (auto& p : ps.particles()) {
        lo = std::min(lo, p.startColor.r);
        hi = std::max(hi, p.startColor.r);
        EXPECT_FLOAT_EQ(p.startColor.b, 1.f);
    }
    EXPECT_LT(lo, 0.1f);
    EXPECT_GT(hi, 0.9f);
}

TEST_F(ParticleFixture, EffectsRunOnTheGameClockAndCanRemoveThemselves) {
    auto& o = hx::GameObject::create("Splash");
    // Not from make(), which turns off the automatic start this test relies on.
    auto& ps = o.addComponent<ParticleSystem>();  // plays when it becomes active
    hx::effects::splash(ps, Color::white());
    engine.setTimeScale(0.f);
    for (int i = 0; i < 120; ++i) engine.frame(1.0 / 60.0);
    EXPECT_FALSE(o.destroyed()) << "paused: nothing moves, nothing ends";
    EXPECT_EQ(ps.playTime(), 0.f);
    engine.setTimeScale(1.f);
    engine.frame(1.0 / 60.0);
    engine.frame(1.0 / 60.0);
    EXPECT_GT(ps.particles().size(), 10u);
    // Taken while the object exists; the last check reads the token because o and ps may no longer
    // be used once the splash has removed itself.
    auto life = o.lifeToken();
    for (int i = 0; i < 120; ++i) engine.frame(1.0 / 60.0);
    EXPECT_FALSE(life->alive) << "a splash removes itself after its particles are gone";
}

TEST_F(ParticleFixture, PresetsProduceParticles) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*setup)(ParticleSystem&);
        float seconds;
    };
    const Case cases[] = {
        {"splash", [](ParticleSystem& p) { hx::effects::splash(p, Color::white()); }, 0.1f},
        {"leafBurst", [](ParticleSystem& p) { hx::effects::leafBurst(p, Color::white()); }, 0.1f},
        {"ripple", [](ParticleSystem& p) { hx::effects::ripple(p, Color::white()); }, 0.5f},
        {"sparkle", [](ParticleSystem& p) { hx::effects::sparkle(p, Color::white()); }, 0.3f},
        {"glow", [](ParticleSystem& p) { hx::effects::glow(p, Color::white()); }, 3.f},
        {"orbit", [](ParticleSystem& p) { hx::effects::orbit(p, Color::white()); }, 1.f},
    };
    for (const auto& c : cases) {
        auto& ps = make();
        c.setup(ps);
        ps.play();
        // 0.1 s gives two steps, at t = 0 and 0.05.
        for (float t = 0.f; t < c.seconds; t += 0.05f) ps.simulate(0.05f);
        EXPECT_GT(ps.particles().size(), 0u) << c.name;
        // Zero is allowed, since a size curve may shrink a particle to nothing.
        for (auto& p : ps.particles()) EXPECT_GE(ps.particleSize(p), 0.f) << c.name;
    }
}

}  // namespace
