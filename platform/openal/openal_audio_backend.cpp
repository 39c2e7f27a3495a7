/*
 * Plays clips through OpenAL and keeps the sum of music and effects under a ceiling. Opening
 * yields a backend holding a device and a context; clips are then read into memory and a device
 * buffer, and playing one ties a source to it as a voice. The caller has to run update regularly:
 * it starts delayed voices, completes clips whose file was still coming, moves the effects gain
 * and returns finished sources to the free list. Play, volume changes and update share that gain,
 * which is worked out from the samples the clips keep in memory. Voice ids stay valid until the
 * voice is stopped or found finished; later calls with them do nothing.
 */
#include "platform/openal/openal_audio_backend.h"

#include <AL/al.h>
#include <AL/alc.h>
#ifdef HEXHEAL_NO_SNDFILE
#include "platform/web/web_sound_file.h"
#else
#include <sndfile.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#ifndef __EMSCRIPTEN__
#include <unistd.h>
#endif

#include "platform/log.h"

namespace hx {
namespace {

// Keeps what is written to standard error (by the sound library and the system's sound layers under it)
// while the device opens. When no device opens the game says once that it plays silently and the held
// complaints are dropped; otherwise they go to standard error as they would have.
class HeldStandardError {
public:
    HeldStandardError() {
#ifndef __EMSCRIPTEN__
        // Flushing first sends text already buffered to the real standard error instead of the
        // temporary file.
        std::fflush(stderr);
        file_ = std::tmpfile();
        if (file_) saved_ = dup(2);
        // When the redirection fails, the saved descriptor is closed and marked absent, so
        // standard error stays as it was and release has nothing to undo.
        if (saved_ >= 0 && dup2(fileno(file_), 2) < 0) {
            close(saved_);
            saved_ = -1;
        }
#endif
    }
    ~HeldStandardError() {
        // Covers a scope left without an explicit release. After an earlier release this does
        // nothing, so text dropped by release(false) is not printed here.
        release(true);
#ifndef __EMSCRIPTEN__
        if (file_) std::fclose(file_);
#endif
    }
    HeldStandardError(const HeldStandardError&) = delete;
    HeldStandardError& operator=(const HeldStandardError&) = delete;

    // Standard error is itself again; `pass` writes what was held to it.
    void release(bool pass) {
#ifndef __EMSCRIPTEN__
        // A negative descriptor means nothing is being held, which makes a second call harmless.
        if (saved_ < 0) return;
        // Flushed while descriptor 2 still points at the file, so that buffered text counts as
        // held and can be dropped with the rest.
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        saved_ = -1;
        if (!pass) return;
        // The redirected descriptor shares its offset with file_, so after the writes the offset
        // stands at the end; without the rewind the loop would read nothing.
        std::rewind(file_);
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file_)) > 0;) std::fwrite(buffer, 1, n, stderr);
        std::fflush(stderr);
#else
        (void)pass;
#endif
    }

private:
#ifndef __EMSCRIPTEN__
    std::FILE* file_ = nullptr;
    int saved_ = -1;
#endif
};

}  // namespace

// Buffers belong to their clip: the last clip reference going away deletes the buffer.
struct OpenAlAudioBackend::ClipAndBuffer {
    AudioClip clip;
    // Zero means no buffer: the clip is still waiting for its file or could not be read.
    ALuint buffer = 0;
    ClipAndBuffer() = default;
    ClipAndBuffer(const ClipAndBuffer&) = delete;
    ClipAndBuffer& operator=(const ClipAndBuffer&) = delete;
    ~ClipAndBuffer() {
        // Without a current context the buffer has already gone with the backend, and there is
        // nothing for OpenAL to act on.
        if (buffer && alcGetCurrentContext()) alDeleteBuffers(1, &buffer);
    }
};

// Returns null and fills `error` when the device or its context fails. Each failure path undoes
// what was made so far, context before device, and only then gives standard error back, so
// complaints during the cleanup are dropped too.
std::unique_ptr<OpenAlAudioBackend> OpenAlAudioBackend::open(std::string* error) {
    HeldStandardError held;
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        held.release(false);
        if (error) *error = "no sound device could be opened";
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        held.release(false);
        if (error) *error = "the sound device refused a context";
        return nullptr;
    }
    held.release(true);
    return std::unique_ptr<OpenAlAudioBackend>(new OpenAlAudioBackend(device, context));
}

// The order matters: sources let go of their buffers, then clearing the voices drops their clip
// references while the context is still current, so buffers held by nobody else can be deleted.
// The context must stop being current before it is destroyed, and it goes before its device.
OpenAlAudioBackend::~OpenAlAudioBackend() {
    for (auto& v : voices_) {
        alSourceStop(v.source);
        alSourcei(v.source, AL_BUFFER, 0);
        alDeleteSources(1, &v.source);
    }
    voices_.clear();
    for (ALuint s : freeSources_) alDeleteSources(1, &s);
    freeSources_.clear();
    // Clips still held elsewhere keep buffer ids that die with the context; their owners check it.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(static_cast<ALCcontext*>(context_));
    alcCloseDevice(static_cast<ALCdevice*>(device_));
}

std::string OpenAlAudioBackend::deviceName() const {
    const ALCchar* n = alcGetString(static_cast<ALCdevice*>(device_), ALC_DEVICE_SPECIFIER);
    return n ? n : "";
}

// Returns null when the file cannot be read. A clip whose file is still coming is returned at
// once, empty and without a buffer handle; play accepts it because it is listed in waiting_.
ClipRef OpenAlAudioBackend::loadClip(const std::string& path) {
    auto owner = std::make_shared<ClipAndBuffer>();
    owner->clip.name = std::filesystem::path(path).stem().string();
    if (onItsWay_ && onItsWay_(path)) {
        // Silent until its file is in (settleWaitingClips).
        waiting_.push_back({path, owner});
        return ClipRef(owner, &owner->clip);
    }
    // Unlike a waiting clip, this one is read in full before the caller gets it.
    if (!readClip(path, owner->clip, owner->buffer)) return nullptr;
    // The clip owns its buffer: an aliasing pointer ties the buffer's life to the clip's.
    return ClipRef(owner, &owner->clip);
}

// Fills `out` and makes its device buffer. The buffer handle is set only on success, but a refusal
// by the device leaves samples and length already in `out`, so a caller that keeps the clip after
// a failure has to clear them.
bool OpenAlAudioBackend::readClip(const std::string& path, AudioClip& out, unsigned& outBuffer) {
#ifdef HEXHEAL_NO_SNDFILE
    // Without libsndfile (the browser build) clips are the package's Ogg Vorbis files or PCM WAV.
    std::string error;
    std::optional<PcmSound> pcm = readSoundFile(path, &error);
    if (!pcm) {
        Log::warning(path + ": cannot open sound: " + error);
        return false;
    }
    // Carries the same field names as libsndfile's SF_INFO, so the buffer code after the #endif
    // serves both builds.
    struct {
        int channels, samplerate;
    } info{pcm->channels, pcm->sampleRate};
    AudioClip* clip = &out;
    clip->sampleRate = info.samplerate;
    clip->channels = info.channels;
    clip->samples = std::move(pcm->samples);
    // Samples are interleaved, so they are divided by the channels to get frames: 44100 samples in
    // stereo at 22050 a second are 22050 frames, or 1.0 second.
    clip->length =
        static_cast<double>(clip->samples.size() / static_cast<std::size_t>(info.channels)) / info.samplerate;
#else
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) {
        Log::warning(path + ": cannot open sound: " + sf_strerror(nullptr));
        return false;
    }
    // Only mono and stereo have a format in the upload below, and the frame count must be positive
    // because it sizes the sample array.
    if (info.channels < 1 || info.channels > 2 || info.frames <= 0 || info.samplerate <= 0) {
        Log::warning(path + ": unsupported sound (" + std::to_string(info.channels) + " channels, " +
                     std::to_string(info.frames) + " frames)");
        sf_close(f);
        return false;
    }
    AudioClip* clip = &out;
    clip->sampleRate = info.samplerate;
    clip->channels = info.channels;
    clip->samples.resize(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels));
    // This call counts frames, not samples, so the array needs frames times channels entries.
    sf_count_t got = sf_readf_short(f, clip->samples.data(), info.frames);
    sf_close(f);
    if (got <= 0) {
        Log::warning(path + ": sound has no readable samples");
        return false;
    }
    // The file may hold less than its header says. A stereo file announcing 1000 frames but giving
    // 600 shrinks from 2000 samples to 1200, and the length follows the 600.
    clip->samples.resize(static_cast<std::size_t>(got) * static_cast<std::size_t>(info.channels));
    clip->length = static_cast<double>(got) / info.samplerate;
#endif

    ALuint buffer = 0;
    // Clears any error left by earlier calls, so the check below speaks only for this buffer.
    alGetError();
    alGenBuffers(1, &buffer);
    // OpenAL takes its own copy of the data. The clip keeps its samples as well, because
    // allowedEffectsGain reads them.
    alBufferData(buffer, info.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, clip->samples.data(),
                 static_cast<ALsizei>(clip->samples.size() * sizeof(std::int16_t)), info.samplerate);
    if (alGetError() != AL_NO_ERROR) {
        Log::warning(path + ": the sound device refused the clip");
        if (buffer) alDeleteBuffers(1, &buffer);
        return false;
    }
    clip->backendHandle = buffer;
    outBuffer = buffer;
    return true;
}

OpenAlAudioBackend::Voice* OpenAlAudioBackend::find(VoiceId id) {
    for (auto& v : voices_)
        if (v.id == id) return &v;
    return nullptr;
}
const OpenAlAudioBackend::Voice* OpenAlAudioBackend::find(VoiceId id) const {
    for (auto& v : voices_)
        if (v.id == id) return &v;
    return nullptr;
}

bool OpenAlAudioBackend::isWaitingClip(const AudioClip* clip) const {
    // The list holds weak references, so a clip nobody uses any more is not kept alive by waiting
    // for its file.
    return std::any_of(waiting_.begin(), waiting_.end(), [clip](const WaitingClip& w) {
        auto held = w.clip.lock();
        return held && &held->clip == clip;
    });
}

// Returns 0 when there is no clip, no usable buffer or no source to be had. Otherwise the voice
// begins here or, if delayed or waiting for its file, in a later update.
VoiceId OpenAlAudioBackend::play(const ClipRef& clip, const PlayParams& params) {
    if (!clip) return 0;
    const bool waiting = !clip->backendHandle && isWaitingClip(clip.get());
    if (!clip->backendHandle && !waiting) return 0;
    ALuint source = 0;
    if (!freeSources_.empty()) {
        source = freeSources_.back();
        freeSources_.pop_back();
    } else {
        alGetError();
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR) {
            Log::warning("sound: no free voice for \"" + clip->name + "\"");
            return 0;
        }
    }
    // A source from the free list still has the settings of its last sound, so pitch, looping and
    // place are set anew; the gain follows in applyEffectsGain.
    alSourcei(source, AL_BUFFER, static_cast<ALint>(clip->backendHandle));  // none yet when waiting
    alSourcef(source, AL_PITCH, std::clamp(params.pitch, 0.01f, 4.f));
    alSourcei(source, AL_LOOPING, params.loop ? AL_TRUE : AL_FALSE);
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0.f, 0.f, 0.f);
    Voice v{next_++,
            source,
            clip,
            std::max(0.0, params.delay),
            std::max(0.0, params.startTime),
            false,
            std::clamp(params.volume, 0.f, 1.f),
            std::clamp(params.pitch, 0.01f, 4.f),
            params.loop,
            params.music,
            waiting};
    voices_.push_back(v);
    // The bus makes room for the newcomer before it is heard.
    const float allowed = allowedEffectsGain();
    // Here the gain can only go down. Raising it is left to update, which does so gradually.
    if (allowed < effectsGain_) effectsGain_ = allowed;
    applyEffectsGain(effectsGain_);
    if (v.delayLeft <= 0.0 && !v.waiting) start(voices_.back());
    return v.id;
}

// Needs the clip's buffer attached. A start past the end wraps into the clip: with a length of 3
// seconds, 7.5 becomes 1.5.
void OpenAlAudioBackend::start(Voice& v) {
    v.started = true;
    double len = v.clip->length;
    double at = v.startAt;
    if (len > 0.0 && at >= len) at = std::fmod(at, len);
    alSourcef(v.source, AL_SEC_OFFSET, static_cast<ALfloat>(at));
    if (paused_) {
        // Started while the game is away: keep it ready at its place until sound resumes.
        alSourcePlay(v.source);
        alSourcePause(v.source);
    } else {
        alSourcePlay(v.source);
    }
    alSourcef(v.source, AL_SEC_OFFSET, static_cast<ALfloat>(at));
}

// The source must stop before its buffer can be detached, and the buffer must be detached before
// the voice is erased: erasing may drop the last clip reference, and OpenAL does not delete a
// buffer still in use by a source.
void OpenAlAudioBackend::release(Voice& v) {
    alSourceStop(v.source);
    alSourcei(v.source, AL_BUFFER, 0);
    freeSources_.push_back(v.source);
}

void OpenAlAudioBackend::stop(VoiceId voice) {
    auto it = std::find_if(voices_.begin(), voices_.end(), [voice](const Voice& v) { return v.id == voice; });
    if (it == voices_.end()) return;
    release(*it);
    voices_.erase(it);
}

void OpenAlAudioBackend::setVolume(VoiceId voice, float volume) {
    Voice* v = find(voice);
    if (!v) return;
    v->volume = std::clamp(volume, 0.f, 1.f);
    const float allowed = allowedEffectsGain();
    if (allowed < effectsGain_) effectsGain_ = allowed;
    applyEffectsGain(effectsGain_);
}

void OpenAlAudioBackend::setPitch(VoiceId voice, float pitch) {
    Voice* v = find(voice);
    if (!v) return;
    // OpenAL accepts only a pitch above zero, hence the lower bound.
    v->pitch = std::clamp(pitch, 0.01f, 4.f);
    alSourcef(v->source, AL_PITCH, v->pitch);
}

void OpenAlAudioBackend::applyEffectsGain(float gain) {
    // Music keeps its own volume; only effects give way to the limiter.
    for (auto& v : voices_) alSourcef(v.source, AL_GAIN, v.music ? v.volume : v.volume * gain);
}

// Finds the largest effects gain from 0 to 1 that keeps the mix under the ceiling throughout the
// look-ahead, by replaying the voices' samples in memory from where they stand now. It changes
// nothing itself.
float OpenAlAudioBackend::allowedEffectsGain() const {
    // Where each voice stands (seconds into its clip) and when, from now, it starts.
    struct Reading {
        const Voice* voice;
        double position;
        double startsIn;
    };
    std::vector<Reading> readings;
    readings.reserve(voices_.size());
    bool anyEffect = false;
    for (const auto& v : voices_) {
        // Silent voices add nothing to the sum, and a waiting clip has no samples yet.
        if (v.volume <= 0.f || !v.clip || v.clip->samples.empty()) continue;
        if (!v.started && v.delayLeft > kLookAhead) continue;
        double at = v.startAt;
        if (v.started) {
            ALint state = AL_STOPPED;
            alGetSourcei(v.source, AL_SOURCE_STATE, &state);
            // A source that has run out stays among the voices until update removes it, but no
            // longer sounds.
            if (state != AL_PLAYING && state != AL_PAUSED) continue;
            ALfloat sec = 0.f;
            alGetSourcef(v.source, AL_SEC_OFFSET, &sec);
            at = sec;
        }
        readings.push_back({&v, at, v.started ? 0.0 : std::max(0.0, v.delayLeft)});
        anyEffect = anyEffect || !v.music;
    }
    // With music alone there is nothing to turn down.
    if (!anyEffect) return 1.f;

    // The sum at every step of the look-ahead (the clips' own rate, 22050 a second for the game's sounds):
    // m from the music, e from the effects as asked; the bus gain g must keep |m + g e| <= kCeiling.
    constexpr double kStep = 1.0 / 22050.0;
    const int steps = static_cast<int>(kLookAhead / kStep);
    float allowed = 1.f;
    for (int k = 0; k < steps; ++k) {
        const double t = k * kStep;
        float m = 0.f, e = 0.f;
        for (const Reading& r : readings) {
            if (t < r.startsIn) continue;
            const AudioClip& c = *r.voice->clip;
            const std::size_t frames = c.samples.size() / static_cast<std::size_t>(c.channels);
            // Pitch speeds the walk through the clip: from 1.0 second, 0.01 second ahead at pitch
            // 2 and 22050 frames a second, the frame is 1.02 * 22050 = 22491.
            double pos = (r.position + (t - r.startsIn) * r.voice->pitch) * c.sampleRate;
            if (pos < 0.0) continue;
            auto frame = static_cast<std::size_t>(pos);
            if (frame >= frames) {
                if (!r.voice->loop) continue;
                frame %= frames;
            }
            // A stereo clip counts with its louder channel.
            float s = c.samples[frame * static_cast<std::size_t>(c.channels)] / 32768.f;
            if (c.channels == 2) {
                float right = c.samples[frame * 2 + 1] / 32768.f;
                if (std::abs(right) > std::abs(s)) s = right;
            }
            (r.voice->music ? m : e) += r.voice->volume * s;
        }
        // Were the ceiling 0.95, music at 0.35 and effects at 1.2 would allow (0.95 - 0.35) / 1.2
        // = 0.5. The next line mirrors this for sums below zero.
        if (e > 0.f) allowed = std::min(allowed, (kCeiling - m) / e);
        if (e < 0.f) allowed = std::min(allowed, (kCeiling + m) / -e);
    }
    // Music that exceeds the ceiling by itself makes the quotient negative; the effects are then
    // silenced, not inverted.
    return std::clamp(allowed, 0.f, 1.f);
}

bool OpenAlAudioBackend::isPlaying(VoiceId voice) const {
    const Voice* v = find(voice);
    if (!v) return false;
    // A delayed or waiting voice counts as playing, so callers do not take it for finished before
    // it was heard.
    if (!v->started) return true;
    ALint state = AL_STOPPED;
    alGetSourcei(v->source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING || state == AL_PAUSED;
}

double OpenAlAudioBackend::position(VoiceId voice) const {
    const Voice* v = find(voice);
    if (!v) return 0.0;
    if (!v->started) return v->startAt;
    ALfloat sec = 0.f;
    alGetSourcef(v->source, AL_SEC_OFFSET, &sec);
    return sec;
}

void OpenAlAudioBackend::setPosition(VoiceId voice, double seconds) {
    Voice* v = find(voice);
    if (!v) return;
    seconds = std::max(0.0, seconds);
    if (!v->started) {
        // Kept unwrapped, since a waiting clip has no length yet; start wraps it once the length
        // is known.
        v->startAt = seconds;
        return;
    }
    if (v->clip->length > 0.0 && seconds >= v->clip->length) seconds = std::fmod(seconds, v->clip->length);
    alSourcef(v->source, AL_SEC_OFFSET, static_cast<ALfloat>(seconds));
}

void OpenAlAudioBackend::pauseAll(bool paused) {
    if (paused_ == paused) return;
    paused_ = paused;
    for (auto& v : voices_) {
        // Voices not yet started have to be left alone, or resuming would play them before their
        // delay is over.
        if (!v.started) continue;
        ALint state = AL_STOPPED;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        if (paused && state == AL_PLAYING) alSourcePause(v.source);
        // Only paused sources resume; playing a stopped one would repeat a finished sound from its
        // beginning.
        if (!paused && state == AL_PAUSED) alSourcePlay(v.source);
    }
}

// Reads the clips whose files have arrived and readies their voices, leaving the starting to
// update. Entries still on their way stay listed.
void OpenAlAudioBackend::settleWaitingClips() {
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        std::shared_ptr<ClipAndBuffer> held = it->clip.lock();
        if (held && onItsWay_ && onItsWay_(it->path)) {
            ++it;
            continue;
        }
        // Copied because erasing the entry destroys its path, which is still needed for reading.
        const std::string path = it->path;
        it = waiting_.erase(it);
        if (!held) continue;  // nobody holds the clip any more
        AudioClip& clip = held->clip;
        const bool in = readClip(path, clip, held->buffer);
        if (!in) {
            // A failed read can leave samples behind; clearing them makes the clip plainly silent,
            // and play will refuse it from now on.
            clip.samples.clear();
            clip.length = 0.0;
            clip.backendHandle = 0;
        }
        // Only ids are gathered here, because stop erases from voices_ and would upset the loop
        // walking it.
        std::vector<VoiceId> over;  // sounds of a clip that stays silent, one-shots that would have ended
        for (auto& v : voices_) {
            if (!v.waiting || v.clip.get() != &clip) continue;
            v.waiting = false;
            if (!in) {
                over.push_back(v.id);
                continue;
            }
            alSourcei(v.source, AL_BUFFER, static_cast<ALint>(clip.backendHandle));
            // A one-shot sound has been going on silently since it was due: it goes on from there.
            if (!v.loop && v.delayLeft < 0.0) {
                // A sound due 0.4 seconds ago at pitch 1.5 has missed 0.6 seconds of its clip and
                // starts there. Loops skip this and begin at their own start position.
                v.startAt += -v.delayLeft * v.pitch;
                v.delayLeft = 0.0;
                // Without this check start would wrap the position and play a sound whose time has
                // passed.
                if (v.startAt >= clip.length) over.push_back(v.id);
            }
        }
        for (VoiceId id : over) stop(id);
    }
}

void OpenAlAudioBackend::update(double dt) {
    // Delays stand still during a pause, and files that arrive meanwhile are settled after it.
    if (paused_) return;
    for (auto& v : voices_) {
        if (v.started) continue;
        v.delayLeft -= dt;  // a waiting sound's time runs too: below zero, how long it has been due
        if (v.delayLeft <= 0.0 && !v.waiting) start(v);
    }
    if (!waiting_.empty()) {
        // Clips settled here get a second starting pass, so their voices are heard in this update
        // and are counted by the limiter below.
        settleWaitingClips();
        for (auto& v : voices_)
            if (!v.started && !v.waiting && v.delayLeft <= 0.0) start(v);
    }
    // The limiter: down at once as far as the coming sum needs, up again gently.
    const float allowed = allowedEffectsGain();
    // At a release rate of 2 a second, a gain of 0.5 would rise to 0.54 after 0.02 seconds, while
    // a drop to 0.3 would apply in full at once.
    const float gain =
        allowed < effectsGain_ ? allowed : std::min(allowed, effectsGain_ + kReleasePerSecond * static_cast<float>(dt));
    if (gain != effectsGain_) {
        effectsGain_ = gain;
        applyEffectsGain(effectsGain_);
    }
    // Finished sounds give their source back.
    for (auto it = voices_.begin(); it != voices_.end();) {
        // Starts out as playing so that a voice not yet started, whose source is not asked, is
        // kept.
        ALint state = AL_PLAYING;
        if (it->started) alGetSourcei(it->source, AL_SOURCE_STATE, &state);
        if (it->started && state == AL_STOPPED) {
            release(*it);
            it = voices_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace hx
