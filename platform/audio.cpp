/*
 * An AudioSource packs its settings into PlayParams, hands them to the engine's back end and keeps
 * the returned voice id for later volume, pitch, position and stop calls. The recording back end
 * logs the request as an event and plays nothing: its voices are counters that update moves
 * forward and drops at their end. Ids start at 1, so 0 in a source means no voice; a nonzero id
 * may outlive its voice, and the recording back end then ignores changes and reports it as not
 * playing.
 */
#include "platform/audio.h"

#include <algorithm>
#include <filesystem>

#include "platform/engine.h"
#include "platform/game_object.h"

namespace hx {

ClipRef RecordingAudioBackend::loadClip(const std::string& path) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::filesystem::path(path).stem().string();
    clip->length = 1.0;
    return clip;
}

VoiceId RecordingAudioBackend::play(const ClipRef& clip, const PlayParams& params) {
    VoiceId id = next_++;
    events_.push_back({clip ? clip->name : std::string(), params, id});
    // A null clip still gets an event and an id, but no voice, so update can rely on a non-null
    // clip.
    if (clip) voices_.push_back({id, clip, params, params.delay, params.startTime, true});
    return id;
}

const RecordingAudioBackend::Voice* RecordingAudioBackend::find(VoiceId id) const {
    for (auto& v : voices_)
        if (v.id == id) return &v;
    return nullptr;
}
RecordingAudioBackend::Voice* RecordingAudioBackend::find(VoiceId id) {
    for (auto& v : voices_)
        if (v.id == id) return &v;
    return nullptr;
}

void RecordingAudioBackend::stop(VoiceId voice) {
    std::erase_if(voices_, [voice](const Voice& v) { return v.id == voice; });
}
void RecordingAudioBackend::setVolume(VoiceId voice, float volume) {
    if (auto* v = find(voice)) v->params.volume = volume;
}
void RecordingAudioBackend::setPitch(VoiceId voice, float pitch) {
    if (auto* v = find(voice)) v->params.pitch = pitch;
}
bool RecordingAudioBackend::isPlaying(VoiceId voice) const {
    auto* v = find(voice);
    return v && v->playing;
}
double RecordingAudioBackend::position(VoiceId voice) const {
    auto* v = find(voice);
    return v ? v->position : 0.0;
}
void RecordingAudioBackend::setPosition(VoiceId voice, double seconds) {
    if (auto* v = find(voice)) v->position = seconds;
}

void RecordingAudioBackend::update(double dt) {
    if (paused_) return;
    for (auto& v : voices_) {
        if (v.delayLeft > 0.0) {
            // The step that uses up the delay does not move the position: with a delay of 0.03 and
            // steps of 0.02, playing begins on the third update.
            v.delayLeft -= dt;
            continue;
        }
        v.position += dt * v.params.pitch;
        if (v.clip->length > 0.0 && v.position >= v.clip->length) {
            if (v.params.loop) {
                // Subtracting keeps the overshoot, so a 1.0 s loop reaching 1.02 goes on from
                // 0.02.
                v.position -= v.clip->length;
            } else {
                v.playing = false;
            }
        }
    }
    // Removed after the walk, since erasing inside it would invalidate the loop's iterators.
    std::erase_if(voices_, [](const Voice& v) { return !v.playing; });
}

void AudioSource::setVolume(float v) {
    volume_ = std::clamp(v, 0.f, 1.f);
    if (voice_) Engine::current().audio().setVolume(voice_, volume_);
}

void AudioSource::setPitch(float p) {
    pitch_ = p;
    if (voice_) Engine::current().audio().setPitch(voice_, pitch_);
}

void AudioSource::playDelayed(double delaySeconds) {
    if (!clip) return;
    auto& audio = Engine::current().audio();
    // A source holds one voice at most; playing again cuts off the previous one.
    if (voice_) audio.stop(voice_);
    PlayParams p;
    p.volume = volume_;
    p.pitch = pitch_;
    p.loop = loop;
    p.music = music;
    p.delay = delaySeconds;
    p.startTime = startAt_;
    p.objectName = gameObject().name();
    voice_ = audio.play(clip, p);
    // A start position set beforehand serves one play only.
    startAt_ = 0.0;
}

void AudioSource::stop() {
    if (!voice_) return;
    // Engine::current() would throw without an engine.
    if (auto* engine = Engine::currentOrNull()) engine->audio().stop(voice_);
    voice_ = 0;
}

bool AudioSource::isPlaying() const { return voice_ && Engine::current().audio().isPlaying(voice_); }

double AudioSource::time() const {
    // voice_ stays set when a clip runs out, so the back end must be asked.
    if (voice_ && Engine::current().audio().isPlaying(voice_)) return Engine::current().audio().position(voice_);
    return startAt_;
}

void AudioSource::setTime(double seconds) {
    if (voice_ && Engine::current().audio().isPlaying(voice_)) {
        Engine::current().audio().setPosition(voice_, seconds);
    } else {
        startAt_ = seconds;
    }
}

void AudioSource::onEnable() {
    if (playOnEnable) play();
}

}  // namespace hx
