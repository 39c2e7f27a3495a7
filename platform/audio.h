#pragma once
// Sound: clips, audio sources on objects, and the back end that plays them. The back end is chosen by
// the executable: the game uses a real device, headless runs and tests a recording one that keeps what
// was played (clip, volume, pitch, delay, looping, object) so sound rules can be checked without speakers.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/component.h"

namespace hx {

struct AudioClip {
    std::string name;
    double length = 0.0;  // seconds
    int sampleRate = 22050;
    int channels = 1;
    std::vector<std::int16_t> samples;  // interleaved; may be empty for a clip known only by name
    std::uint64_t backendHandle = 0;    // the back end's own buffer, if it keeps one
};

using ClipRef = std::shared_ptr<AudioClip>;

struct PlayParams {
    float volume = 1.f;
    float pitch = 1.f;
    bool loop = false;
    double delay = 0.0;      // seconds before the sound starts
    double startTime = 0.0;  // play position to start at
    std::string objectName;  // for the record
    // The background music: mixed as it is asked. Every other sound is an effect, and the effects together
    // are kept below full scale by the back end (a limiter on their bus).
    bool music = false;
};

using VoiceId = std::uint64_t;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Loads a WAV/OGG/FLAC file; null (and a log line) when it cannot.
    virtual ClipRef loadClip(const std::string& path) = 0;
    virtual VoiceId play(const ClipRef& clip, const PlayParams& params) = 0;
    virtual void stop(VoiceId voice) = 0;
    virtual void setVolume(VoiceId voice, float volume) = 0;
    virtual void setPitch(VoiceId voice, float pitch) = 0;
    virtual bool isPlaying(VoiceId voice) const = 0;
    virtual double position(VoiceId voice) const = 0;
    virtual void setPosition(VoiceId voice, double seconds) = 0;
    virtual void pauseAll(bool paused) = 0;
    // Called once per frame with the unscaled step.
    virtual void update(double dt) = 0;
};

// Keeps every play request; voices advance with the unscaled frame time.
class RecordingAudioBackend : public AudioBackend {
public:
    struct Event {
        std::string clip;
        PlayParams params;
        VoiceId voice = 0;
    };
    ClipRef loadClip(const std::string& path) override;
    VoiceId play(const ClipRef& clip, const PlayParams& params) override;
    void stop(VoiceId voice) override;
    void setVolume(VoiceId voice, float volume) override;
    void setPitch(VoiceId voice, float pitch) override;
    bool isPlaying(VoiceId voice) const override;
    double position(VoiceId voice) const override;
    void setPosition(VoiceId voice, double seconds) override;
    void pauseAll(bool paused) override { paused_ = paused; }
    void update(double dt) override;

    const std::vector<Event>& events() const { return events_; }
    void clearEvents() { events_.clear(); }

private:
    struct Voice {
        VoiceId id;
        ClipRef clip;
        PlayParams params;
        double delayLeft;
        double position;
        bool playing;
    };
    const Voice* find(VoiceId id) const;
    Voice* find(VoiceId id);
    std::vector<Event> events_;
    std::vector<Voice> voices_;
    VoiceId next_ = 1;
    bool paused_ = false;
};

// A sound on an object; it stops when its object is destroyed or deactivated.
class AudioSource : public Component {
public:
    ClipRef clip;
    bool loop = false;
    bool playOnEnable = false;
    bool music = false;  // the background music (PlayParams::music)

    float volume() const { return volume_; }
    void setVolume(float v);
    float pitch() const { return pitch_; }
    void setPitch(float p);

    void play() { playDelayed(0.0); }
    void playDelayed(double delaySeconds);
    void stop();
    bool isPlaying() const;
    // Play position in seconds (read and set); a set before play() is where play() starts.
    double time() const;
    void setTime(double seconds);

    void onEnable() override;
    void onDisable() override { stop(); }
    void onDestroy() override { stop(); }

private:
    float volume_ = 1.f;
    float pitch_ = 1.f;
    double startAt_ = 0.0;
    VoiceId voice_ = 0;
};

}  // namespace hx
