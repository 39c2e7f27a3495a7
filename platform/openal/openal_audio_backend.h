#pragma once
// Sound through OpenAL Soft, with clips decoded by libsndfile (WAV, OGG, FLAC). Each playing sound is an
// OpenAL source with its own gain, pitch, looping and play position; a delayed start waits in update()
// (real time) before the source starts. With ALSOFT_DRIVERS=null it runs without a sound card.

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

    std::string deviceName() const;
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
    };
    Voice* find(VoiceId id);
    const Voice* find(VoiceId id) const;
    void release(Voice& v);
    void start(Voice& v);

    void* device_;   // ALCdevice, kept opaque so that users need no OpenAL headers
    void* context_;  // ALCcontext
    std::vector<Voice> voices_;
    std::vector<unsigned> freeSources_;
    VoiceId next_ = 1;
    bool paused_ = false;
};

}  // namespace hx
