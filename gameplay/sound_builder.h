#pragma once
// The in-puzzle sound's part of the main scene: the sound manager with its clips and the background music.

#include <functional>
#include <string>

#include "platform/audio.h"

namespace hexheal {

class AudioManagerCls;
class GameManagerCls;

// Where the sound manager's clips come from, by field name ("WinClip", "musicClip").
using SceneClipSource = std::function<hx::ClipRef(const std::string&)>;

// Builds the object "AudioManager" with its manager, its clips (from `clips`; when empty, the content
// manifest's sounds of the same names through the clip library) and the child "BackgroundMusic" with the
// music's source; the manager is given the controller, whose puzzle in play it listens to.
AudioManagerCls& buildSound(GameManagerCls& gm, const SceneClipSource& clips);

}  // namespace hexheal
