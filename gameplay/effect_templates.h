#pragma once
// The scene's effect templates: small self-removing objects with particle effects (drop splash, plant
// death, finishing ripple and plant glow, board clean, hidden block, new-puzzle sparkle, win-window
// bursts), the hidden-block marker, the hint marker, the portal marker and the three preview templates.
// Effects run on the game clock and remove themselves after their life time.

#include "platform/object_template.h"

namespace hexheal {

namespace effect_templates {

hx::ObjectTemplate DropEffect();
hx::ObjectTemplate GreenDieEffect();
hx::ObjectTemplate LevelFinishPlantsEffect();
hx::ObjectTemplate LevelCleanEffect();
hx::ObjectTemplate HiddenBlockEffect();
hx::ObjectTemplate HiddenBlockTemplate();
hx::ObjectTemplate ParticleForNewlyEnabledLevel();
hx::ObjectTemplate HintLocatorTemplate();
hx::ObjectTemplate PortalVisualTemplate();
hx::ObjectTemplate YouWonEffect();
hx::ObjectTemplate YouWonPerfectEffect();
hx::ObjectTemplate YouWonHiddenBlockEffect();
hx::ObjectTemplate PreviewBirthTemplate();
hx::ObjectTemplate PreviewDeathTemplate();
hx::ObjectTemplate PreviewBirthForWavesTemplate();

}  // namespace effect_templates

}  // namespace hexheal
