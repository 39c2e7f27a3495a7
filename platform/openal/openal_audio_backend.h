#pragma once
// Sound through OpenAL Soft, with clips decoded by libsndfile (WAV, OGG, FLAC). Each playing sound is an
// OpenAL source with its own gain, pitch, looping and play position; a delayed start waits in update()
// (real time) before the source starts. With ALSOFT_DRIVERS=null it runs without a sound card.
//
// No combination of the game's sounds clips: the effects (every sound but the music) go through one bus
// whose gain a limiter sets. Before every start and in every update it adds up, from the clips' own
// samples, what the music and the effects will play over the next kLookAhead seconds from where each
// voice stands, and lowers the bus at once as far as keeps the sum under kCeiling (-1.4 dBFS); when the
// crowd thins it comes back up by kReleasePerSecond. The music plays as asked.
//
// A platform that downloads sounds while the game runs (the browser) says which missing files are still
// on their way. Such a clip loads as a waiting clip: silent, of no length, never refused. A sound asked of
// it waits with it and is heard once the file is in: a looping sound (the music) starts then from where
// it was asked to start; a one-shot sound keeps its place in time, so it is heard from where it would be
// by then, or not at all if it would have ended. A file that never comes leaves its clip silent.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"

namespace hx {

class OpenAlAudioBackend : public AudioBackend {
public:
    // Opens the default device; null (and `error` filled) when there is none. What the sound library and
    // the system under it complain of on the way is dropped when no device opens (the caller says the
    // game plays silently) and passed on to standard error otherwise.
    static std::unique_ptr<OpenAlAudioBackend> open(std::string* error);
    ~OpenAlAudioBackend() override;

    ClipRef loadClip(const std::string& path) override;
    VoiceId play(const ClipRef& clip, const PlayParams& params) override;
    void stop(VoiceId voice) override;
    void setVolume(VoiceId voice, float volume) override;
    void setPitch(VoiceId voice, float pitch) override;
    bool isPlaying(VoiceId voice) const override;
    double position(VoiceId voice) const override;
    void setPosition(VoiceId voice, double seconds) override;
    void pauseAll(bool paused) override;
    void update(double dt) override;

    // `onItsWay(path)`: the file is missing now but may still come. Without it (the desktop) a missing
    // file is a clip that cannot be loaded.
    void setFileOnItsWay(std::function<bool(const std::string& path)> onItsWay) { onItsWay_ = std::move(onItsWay); }
    // Clips loaded before their file came and not yet settled (in, or given up).
    std::size_t waitingClips() const { return waiting_.size(); }

    std::string deviceName() const;
    // The effects bus gain the limiter set last (1: effects as asked).
    float effectsGain() const { return effectsGain_; }

    static constexpr double kLookAhead = 0.15;        // seconds: a frame and the device's own buffering
    static constexpr float kCeiling = 0.85f;          // the sum's peak, below -1 dBFS with room for resampling
    static constexpr float kReleasePerSecond = 1.5f;  // how fast the bus comes back up
    // Voices started and not yet finished (delayed ones included).
    std::size_t activeVoices() const { return voices_.size(); }

private:
    OpenAlAudioBackend(void* device, void* context) : device_(device), context_(context) {}
    struct Voice {
        VoiceId id;
        unsigned source;
        ClipRef clip;  // keeps the buffer alive while it plays
        double delayLeft;
        double startAt;
        bool started;
        float volume;  // as asked; an effect plays at volume x the bus gain
        float pitch;
        bool loop;
        bool music;
        bool waiting;  // its clip's file is still on its way: no buffer yet
    };
    struct ClipAndBuffer;
    struct WaitingClip {
        std::string path;
        std::weak_ptr<ClipAndBuffer> clip;
    };
    Voice* find(VoiceId id);
    const Voice* find(VoiceId id) const;
    void release(Voice& v);
    // Decodes the file into `clip` and gives it a buffer of the device; false (and a log line) when it cannot.
    bool readClip(const std::string& path, AudioClip& clip, unsigned& buffer);
    // Clips whose file came (or will not come) get their sound, and the sounds waiting on them go on.
    void settleWaitingClips();
    bool isWaitingClip(const AudioClip* clip) const;
    void start(Voice& v);
    // The limiter: the highest bus gain that keeps the next kLookAhead seconds under kCeiling.
    float allowedEffectsGain() const;
    void applyEffectsGain(float gain);

    void* device_;   // ALCdevice, kept opaque so that users need no OpenAL headers
    void* context_;  // ALCcontext
    std::vector<Voice> voices_;
    std::vector<unsigned> freeSources_;
    std::function<bool(const std::string&)> onItsWay_;
    std::vector<WaitingClip> waiting_;
    VoiceId next_ = 1;
    bool paused_ = false;
    float effectsGain_ = 1.f;
};

}  // namespace hx
