/*
 * Creates the sound manager's object, fills its clip table from a fixed list of names, and adds a
 * child object whose audio source carries the background music. The table and the music get their
 * clips through the same lookup. Only the controller's address is kept, so the controller has to
 * outlive the manager.
 */
#include "gameplay/sound_builder.h"

#include "gameplay/audio_manager.h"
#include "gameplay/game_manager.h"
#include "platform/clip_library.h"
#include "platform/game_object.h"

namespace hexheal {

namespace {

// The clips of the sound manager, by field name; most are the manifest's sounds of the same name.
const char* const kClipFields[] = {
    "AntiNormalRotWaveClip",
    "AntiNormal2RotWaveClip",
    "AntiFastRotWaveClip",
    "AntiDevilRotWaveClip",
    "BadRotWaveClip",
    "ButtonClickClip",
    "ButtonBackClickClip",
    "MassageClip",
    "NewLevelOpenedClip",
    "WinClip",
    "LoseClip",
    "DropHealingClip",
    "LevelSelect",
    "GreenRingBigclip",
    "GreenRingSmallClip",
    "LeafExplosion1Clip",
    "LeafExplosion2Clip",
    "LeafExplosion3Clip",
    "PerfectExplosionClip",
    "DropCrystalClip",
    "DropRefusedClip",
    "PlantDeathClip",
    "HiddenBlockFoundClip",
    "AchievementClip",
};

}  // namespace

AudioManagerCls& buildSound(GameManagerCls& gm, const SceneClipSource& clips) {
    // The choice depends only on whether a source was given: one that is set answers for every
    // name, and a name it has no clip for is not tried in the library.
    auto clip = [&clips](const std::string& field) { return clips ? clips(field) : hx::ClipLibrary::get(field); };
    hx::GameObject& audioObject = hx::GameObject::create("AudioManager");
    auto& audio = audioObject.addComponent<AudioManagerCls>();
    audio.GameManager = &gm;
    for (const char* field : kClipFields) audio.Clips[field] = clip(field);
    hx::GameObject& musicObject = hx::GameObject::create("BackgroundMusic", &audioObject);
    audio.BackgroundMusic = &musicObject.addComponent<hx::AudioSource>();
    audio.BackgroundMusic->music = true;
    audio.BackgroundMusic->clip = clip("musicClip");
    return audio;
}

}  // namespace hexheal
