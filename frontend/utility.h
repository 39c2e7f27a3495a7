#pragma once
// Small helpers shared by many screens: the one-shot sound through which almost every sound of the
// game is played, and the screen measures used by the camera and layout code.

#include "platform/audio.h"
#include "platform/math.h"

namespace hx {
class GameObject;
class SpriteRenderer;
class Transform;
}  // namespace hx

namespace hexheal {

class UtilityCls {
public:
    // Plays `c` on a new object at the world origin attached to `parentObject` (or a root object),
    // at the saved effects volume times `volumeCoe` (the volume at the moment of the call). With
    // `dieAfterEnd` the object removes itself `playDelay` + the clip's length after the call, else it
    // stays. Returns the source (looping sounds keep it to change or stop it).
    static hx::AudioSource& PlayClipAndThenKillIt(const hx::ClipRef& c, hx::GameObject* parentObject, bool dieAfterEnd,
                                                  bool onLoop, float playDelay, float volumeCoe, float pitch);

    // The screen's longer side over its shorter side, in pixels (>= 1).
    static float GetScreenAspectRatio();
    // The world point at the centre of the main camera's view (x and y).
    static hx::Vec2 GetCenterOfScreen();
    // min((target - current) / current) over x and y: adding a size times this fits it inside the
    // target keeping its proportions.
    static float GetResizeCoeWithoutLosingAspectRatio(hx::Vec2 currentSize, hx::Vec2 target);
    // Stretches a sprite over the whole view of the main camera (nothing when `sr` is null).
    static void ResizeSpriteToScreen(hx::SpriteRenderer* sr, hx::Transform& t);
};

}  // namespace hexheal
