#pragma once
// The main scene's sound manager: the background music, going on where the menu scene left it, and five
// looping "wave" sounds whose loudness follows the puzzle in play: one per healing kind, growing with the
// blocks that kind holds, and one for the harmful rot together. It also holds the scene's clips, which
// other parts play once through the one-shot sound helper.

#include <map>
#include <string>

#include "platform/audio.h"
#include "platform/component.h"

namespace hexheal {

class GameManagerCls;
class TileBlockManagerCls;

class AudioManagerCls : public hx::Component {
public:
    // Loudness of a wave for `rotCounter` blocks: 0.01 below 0, 0 at 0, 0.01 up to `min`, count / max
    // between, 1 from `max` on.
    static float setVolumeForRotWave(int rotCounter, int min, int max);

    void onStart() override;
    void update() override;

    // The clip held under a field name ("WinClip", "DropHealingClip", ...), or null.
    hx::ClipRef clip(const std::string& field) const;

    std::map<std::string, hx::AudioSource*> RotWaves;
    GameManagerCls* GameManager = nullptr;
    hx::AudioSource* BackgroundMusic = nullptr;  // authored
    hx::AudioSource* BadRotAudioSource = nullptr;
    // The clips by field name (authored; loaded from the content manifest by the scene builder).
    std::map<std::string, hx::ClipRef> Clips;
    float WavesVolumeCoe = 1.f;
    TileBlockManagerCls* blockManager = nullptr;

private:
    void waveVolumes();
};

}  // namespace hexheal
