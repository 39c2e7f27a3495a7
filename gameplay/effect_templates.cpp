/*
 * Builds the recipes for effect, marker and preview objects. Each function returns an object
 * template whose stored build function runs on the root of a new copy and adds its components and
 * children, so nothing appears in the scene until a copy is made. Effects go through effect() or
 * winBurst(), which add the component that ends them after a set life. The hint, portal and
 * preview templates add no such component and stay until something else removes them. The sorting
 * orders decide what covers what, so they must be compared across the functions when one is
 * changed.
 */
#include "gameplay/effect_templates.h"

#include "frontend/die_after_delay.h"
#include "gameplay/glow.h"
#include "platform/game_object.h"
#include "platform/particle_presets.h"
#include "platform/particle_system.h"
#include "platform/sprite_renderer.h"
#include "platform/text_label.h"
#include "simulation/portal_visual.h"
#include "simulation/preview_birth.h"
#include "simulation/preview_birth_for_waves.h"
#include "simulation/preview_death.h"

namespace hexheal::effect_templates {

namespace {

// Colours shared by several effects. A colour used by a single effect is written where it is used.
constexpr hx::Color kHealing = hx::Color::rgb(0x9ef0c8);
constexpr hx::Color kLeaf = hx::Color::rgb(0x5ccc5c);
constexpr hx::Color kGold = hx::Color::rgb(0xffd866);

// Effects sit in front of the map (z toward the camera) and above it in drawing order.
hx::ParticleSystem& particles(hx::GameObject& root, const char* name, int sortingOrder) {
    // Every particle system gets a child object of its own, so one effect can combine several
    // systems with different presets and orders under one root.
    hx::GameObject& o = hx::GameObject::create(name, &root);
    auto& ps = o.addComponent<hx::ParticleSystem>();
    ps.sortingOrder = sortingOrder;
    return ps;
}

// The life time is set right after the component is added, while the copy is still being built.
void dieAfter(hx::GameObject& root, float seconds) { root.addComponent<DieAfterDelayCls>().LifeTime = seconds; }

// Takes a plain function pointer, so the lambdas passed here must capture nothing. A builder that
// needs values of its own, such as winBurst(), has to create its template directly.
hx::ObjectTemplate effect(const char* name, float life, void (*build)(hx::GameObject&)) {
    // Captures by value, because the template outlives this call and runs the lambda later for
    // each copy.
    return hx::ObjectTemplate(name, [life, build](hx::GameObject& root) {
        dieAfter(root, life);
        build(root);
    });
}

}  // namespace

hx::ObjectTemplate DropEffect() {
    return effect("DropEffect", 3.f, [](hx::GameObject& root) {
        // The splash has order 40 and the ring 39, so the drops are drawn over their ring.
        hx::effects::splash(particles(root, "Splash", 40), kHealing);
        hx::effects::ripple(particles(root, "Ring", 39), kHealing, 0.9f);
    });
}

hx::ObjectTemplate GreenDieEffect() {
    return effect("GreenDieEffect", 3.f, [](hx::GameObject& root) {
        hx::effects::leafBurst(particles(root, "Leaves", 40), hx::Color::rgb(0x7a8f3a), 10);
    });
}

// Lives 4 seconds rather than the usual 3. A start delay set on a copy uses up part of that life,
// so longer delays need a longer life here.
hx::ObjectTemplate LevelFinishPlantsEffect() {
    return effect("LevelFinishPlantsEffect", 4.f, [](hx::GameObject& root) {
        // One effect per plant: its start delay sets the ripple's pace and the ring sound on every fourth.
        auto& ring = particles(root, "Ring", 41);
        hx::effects::ripple(ring, kLeaf, 1.2f);
    });
}

hx::ObjectTemplate LevelCleanEffect() {
    return effect("LevelCleanEffect", 4.f,
                  [](hx::GameObject& root) { hx::effects::ripple(particles(root, "Ripple", 38), kHealing, 7.f); });
}

hx::ObjectTemplate HiddenBlockEffect() {
    return effect("HiddenBlockEffect", 3.f, [](hx::GameObject& root) {
        hx::effects::sparkle(particles(root, "Sparkle", 45), kGold);
        hx::effects::ripple(particles(root, "Ring", 44), kGold, 1.5f);
    });
}

hx::ObjectTemplate HiddenBlockTemplate() {
    // The marker shows where the hidden block was found, then leaves like the effects around it.
    return effect("HiddenBlock", 3.f, [](hx::GameObject& root) {
        // The picture sits on the root itself, at order 25, below the sparkle (45) and ring (44)
        // of HiddenBlockEffect.
        auto& s = root.addComponent<hx::SpriteRenderer>();
        s.sprite = "icons/HiddenBlock";
        s.size = {0.7f, 0.7f};
        s.sortingOrder = 25;
    });
}

hx::ObjectTemplate ParticleForNewlyEnabledLevel() {
    return effect("ParticleForNewlyEnabledLevel", 3.f,
                  [](hx::GameObject& root) { hx::effects::sparkle(particles(root, "Sparkle", 50), kGold); });
}

// Has no life time, as a hint must stay until it is taken away. The ring is a child with its own
// GlowCls, separate from the particle glow, and at order 46 is drawn just over that glow at 45.
hx::ObjectTemplate HintLocatorTemplate() {
    return hx::ObjectTemplate("HintLocator", [](hx::GameObject& root) {
        auto& ring = hx::GameObject::create("Ring", &root);
        auto& s = ring.addComponent<hx::SpriteRenderer>();
        s.sprite = "particles/ring";
        s.size = {1.3f, 1.3f};
        s.color = kGold;
        s.sortingOrder = 46;
        ring.addComponent<GlowCls>();
        hx::effects::glow(particles(root, "Glow", 45), kGold, 1.6f);
    });
}

// Three white systems are stacked from back to front: outer glow 11, inner glow 12, rotation 13.
// All have lower orders than the effects above, so a splash or ripple stays visible over a portal.
hx::ObjectTemplate PortalVisualTemplate() {
    return hx::ObjectTemplate("PortalVisual", [](hx::GameObject& root) {
        root.addComponent<PortalVisualCls>();
        hx::effects::glow(particles(root, "Glow", 12), hx::Color::white(), 1.1f);
        hx::effects::glow(particles(root, "GlowOuter", 11), hx::Color::white(), 1.5f);
        hx::effects::orbit(particles(root, "Rotation_", 13), hx::Color::white(), 0.4f);
    });
}

namespace {
// Shared by the three win bursts, which differ in name, colour and leaf count. Order 130 is the
// highest in these templates.
hx::ObjectTemplate winBurst(const char* name, hx::Color color, int count) {
    return hx::ObjectTemplate(name, [color, count](hx::GameObject& root) {
        dieAfter(root, 3.f);
        auto& ps = particles(root, "Burst", 130);
        hx::effects::leafBurst(ps, color, count);
        // Set after the preset, so these ranges replace whatever size and speed leafBurst() chose.
        // Moving them before the call could lose them.
        ps.startSize = {0.3f, 0.5f};
        ps.startSpeed = {1.5f, 3.f};
    });
}
}  // namespace

hx::ObjectTemplate YouWonEffect() { return winBurst("YouWonEffect", kLeaf, 16); }
hx::ObjectTemplate YouWonPerfectEffect() { return winBurst("YouWonPerfectEffect", kGold, 28); }
hx::ObjectTemplate YouWonHiddenBlockEffect() { return winBurst("YouWonHiddenBlockEffect", kGold, 20); }

hx::ObjectTemplate PreviewBirthTemplate() {
    return hx::ObjectTemplate("PreviewBirth", [](hx::GameObject& root) {
        // One object with two components: the pool keeps a thousand of these alive for the whole scene.
        root.addComponent<PreviewBirthCls>();
        auto& s = root.addComponent<hx::SpriteRenderer>();
        s.sprite = "previews/PreviewBirthTemplate";
        // The height keeps the picture's 148 to 128 proportion: 0.9 * 148 / 128 is about 1.04.
        // Scale both numbers together to resize a preview.
        s.size = {0.9f, 0.9f * 148.f / 128.f};
        s.sortingOrder = 5;
    });
}

hx::ObjectTemplate PreviewDeathTemplate() {
    return hx::ObjectTemplate("PreviewDeath", [](hx::GameObject& root) {
        // One object with two components: the pool keeps a thousand of these alive for the whole scene.
        root.addComponent<PreviewDeathCls>();
        auto& s = root.addComponent<hx::SpriteRenderer>();
        s.sprite = "previews/PreviewDeathTemplate";
        s.size = {0.9f, 0.9f * 148.f / 128.f};
        // One above the birth preview's 5, so a death preview is drawn over a birth preview in the
        // same cell.
        s.sortingOrder = 6;
    });
}

hx::ObjectTemplate PreviewBirthForWavesTemplate() {
    return hx::ObjectTemplate("PreviewBirthForWaves", [](hx::GameObject& root) {
        // Unlike the other two previews this one has children: the picture at order 7 and a timer
        // text at 21, which stays readable over the picture.
        auto& preview = root.addComponent<PreviewBirthForWavesCls>();
        auto& pic = hx::GameObject::create("Picture", &root);
        auto& s = pic.addComponent<hx::SpriteRenderer>();
        s.sprite = "previews/PreviewBirthForWavesTemplate";
        s.size = {0.9f, 0.9f * 148.f / 128.f};
        s.sortingOrder = 7;
        auto& timer = hx::GameObject::create("TimerText", &root);
        auto& label = timer.addComponent<hx::TextLabel>();
        label.characterSize = 0.42f;
        label.sortingOrder = 21;
        // The component gets a plain pointer to the label in its own child object. Both hang under
        // the same root, so the label must not be removed on its own while the preview is in use.
        preview.TimerText = &label;
    });
}

}  // namespace hexheal::effect_templates
