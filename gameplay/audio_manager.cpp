/*
 * Keeps the scene's music and looping wave sounds in step with the puzzle in play. The start
 * creates a looping source for each healing kind and one shared by the harmful kinds, all muted,
 * and resumes the music from the position held by the global manager. Each frame then turns the
 * grid's block counts into wave volumes and writes the music position back, so it outlives this
 * component. Without a saved record, the volumes come from a default-constructed one.
 */
#include "gameplay/audio_manager.h"

#include "frontend/utility.h"
#include "gameplay/game_manager.h"
#include "gameplay/level_abs.h"
#include "platform/game_object.h"
#include "progression/global_manager.h"
#include "simulation/tile_block_manager.h"

namespace hexheal {

namespace {
// Each name serves three times: as the key in RotWaves, as the start of the clip's field name, and
// as the cell kind looked up for counting.
const char* const kAntiKinds[] = {"AntiNormalRot", "AntiNormal2Rot", "AntiFastRot", "AntiDevilRot"};
const char* const kHarmful[] = {"NormalRot", "Normal2Rot", "DevilRot", "FastRot"};

const AchievmentSaveCls* savedSettings() {
    GlobalManager* g = GlobalManager::Instance();
    return g && g->AchievmentsSave ? g->AchievmentsSave.get() : nullptr;
}
float musicVolume() { return savedSettings() ? savedSettings()->MusicVolume : AchievmentSaveCls{}.MusicVolume; }
float sfxVolume() { return savedSettings() ? savedSettings()->SFXVolume : AchievmentSaveCls{}.SFXVolume; }
}  // namespace

// With min 1 and max 70, one block gives 0.01, 35 give 0.5 and 70 or more give 1.
float AudioManagerCls::setVolumeForRotWave(int rotCounter, int min, int max) {
    if (rotCounter < 0) return 0.01f;
    if (rotCounter == 0) return 0.f;
    if (rotCounter <= min) return 0.01f;
    if (rotCounter < max) return static_cast<float>(rotCounter) / static_cast<float>(max);
    return 1.f;
}

hx::ClipRef AudioManagerCls::clip(const std::string& field) const {
    auto it = Clips.find(field);
    return it == Clips.end() ? nullptr : it->second;
}

void AudioManagerCls::onStart() {
    for (const char* kind : kAntiKinds)
        RotWaves[kind] = &UtilityCls::PlayClipAndThenKillIt(clip(std::string(kind) + "WaveClip"), &gameObject(), false,
                                                            true, 0.f, 1.f, 1.f);
    BadRotAudioSource =
        &UtilityCls::PlayClipAndThenKillIt(clip("BadRotWaveClip"), &gameObject(), false, true, 0.f, 1.f, 1.f);
    // Silent until the first frame of a puzzle says how loud they are.
    for (auto& [name, source] : RotWaves) source->setVolume(0.f);
    BadRotAudioSource->setVolume(0.f);
    if (BackgroundMusic) {
        GlobalManager* g = GlobalManager::Instance();
        // The clip is replaced before the position is set, so the saved time applies to the music
        // that will play.
        if (g && g->musicClip) BackgroundMusic->clip = g->musicClip;
        BackgroundMusic->loop = true;
        BackgroundMusic->setTime(g ? g->BackgroundMusicTime : 0.f);
        BackgroundMusic->play();
        BackgroundMusic->setVolume(musicVolume());
    }
}

void AudioManagerCls::update() {
    waveVolumes();
    if (BackgroundMusic)
        if (GlobalManager* g = GlobalManager::Instance())
            g->BackgroundMusicTime = static_cast<float>(BackgroundMusic->time());
}

void AudioManagerCls::waveVolumes() {
    // Cleared each frame, so the pointer does not outlast a puzzle that has gone.
    blockManager = nullptr;
    LevelAbs* level = GameManager ? GameManager->currentLevel() : nullptr;
    if (level && level->BlockManager && !level->BlockManager->Blocks.empty()) {
        blockManager = level->BlockManager;
        const auto& counts = blockManager->board().counts;
        auto count = [&](std::string_view name) {
            const CellKind k = cellKindNamed(name);
            // An unknown name counts as 0 instead of indexing the table.
            return k == CellKind::Other ? 0 : counts[static_cast<std::size_t>(k)];
        };
        const float sfx = sfxVolume();
        for (auto& [name, source] : RotWaves)
            source->setVolume(WavesVolumeCoe * setVolumeForRotWave(count(name), 1, 70) * sfx);
        int a = 0;
        for (const char* kind : kHarmful) a += count(kind);
        // With 150 harmful blocks the factor is (0.5 + 0.3) * 0.5 = 0.4, before the two volume
        // settings.
        if (BadRotAudioSource)
            BadRotAudioSource->setVolume(
                a == 0 ? 0.f : WavesVolumeCoe * (setVolumeForRotWave(a, 1, 300) + 0.3f) * sfx * 0.5f);
        return;
    }
    for (auto& [name, source] : RotWaves) source->setVolume(0.f);
    if (BadRotAudioSource) BadRotAudioSource->setVolume(0.f);
}

}  // namespace hexheal
