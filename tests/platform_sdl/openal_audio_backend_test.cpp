// The OpenAL Soft back end on its null device: clips from files, pitch, volume, looping, delays and the
// play position.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/openal/openal_audio_backend.h"

namespace {

std::string writeTone(const char* name, double seconds, int rate = 22050) {
    std::string path = std::string(::testing::TempDir()) + "/" + name;
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return {};
    std::vector<short> s(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<short>(8000 * std::sin(i * 0.05));
    sf_write_short(f, s.data(), static_cast<sf_count_t>(s.size()));
    sf_close(f);
    return path;
}

class OpenAl : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("ALSOFT_DRIVERS", "null", 1);
        std::string error;
        backend = hx::OpenAlAudioBackend::open(&error);
        ASSERT_TRUE(backend) << error;
    }
    std::unique_ptr<hx::OpenAlAudioBackend> backend;
};

TEST_F(OpenAl, LoadsClipsAndRefusesBadFiles) {
    auto clip = backend->loadClip(writeTone("tone.wav", 0.5));
    ASSERT_TRUE(clip);
    EXPECT_NEAR(clip->length, 0.5, 1e-3);
    EXPECT_EQ(clip->sampleRate, 22050);
    EXPECT_NE(clip->backendHandle, 0u);
    EXPECT_FALSE(backend->loadClip(std::string(::testing::TempDir()) + "/missing.wav"));
    std::string junk = std::string(::testing::TempDir()) + "/junk.wav";
    FILE* f = std::fopen(junk.c_str(), "w");
    std::fputs("RIFF this is not sound", f);
    std::fclose(f);
    EXPECT_FALSE(backend->loadClip(junk));
}

TEST_F(OpenAl, PlayPositionPitchAndVolume) {
    auto clip = backend->loadClip(writeTone("long.wav", 3.0));
    ASSERT_TRUE(clip);
    hx::PlayParams p;
    p.pitch = 0.85f;
    p.volume = 0.3f;
    p.startTime = 1.25;
    hx::VoiceId v = backend->play(clip, p);
    ASSERT_NE(v, 0u);
    EXPECT_TRUE(backend->isPlaying(v));
    EXPECT_NEAR(backend->position(v), 1.25, 0.05) << "starts where asked (music continued from a stored position)";
    backend->setPosition(v, 2.0);
    EXPECT_NEAR(backend->position(v), 2.0, 0.05);
    backend->setPitch(v, 0.5f);
    backend->setVolume(v, 1.f);
    backend->stop(v);
    EXPECT_FALSE(backend->isPlaying(v));
    EXPECT_EQ(backend->activeVoices(), 0u);
}

TEST_F(OpenAl, DelayedStartWaitsForUpdates) {
    auto clip = backend->loadClip(writeTone("short.wav", 0.2));
    ASSERT_TRUE(clip);
    hx::PlayParams p;
    p.delay = 1.0;
    p.startTime = 0.1;
    hx::VoiceId v = backend->play(clip, p);
    EXPECT_TRUE(backend->isPlaying(v)) << "a waiting sound counts as playing";
    backend->update(0.5);
    // The 0.1 s left of the clip would be over by now had it started.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    backend->update(0.0);
    EXPECT_TRUE(backend->isPlaying(v)) << "still waiting";
    EXPECT_NEAR(backend->position(v), 0.1, 1e-6) << "not started yet";
    backend->update(0.6);
    // Started now: the null device mixes in real time, so the sound plays to its end and gives its voice
    // back. A sound that never started would wait for ever.
    for (int i = 0; i < 100 && backend->isPlaying(v); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        backend->update(0.02);
    }
    EXPECT_FALSE(backend->isPlaying(v)) << "the delayed sound never played";
    EXPECT_EQ(backend->activeVoices(), 0u);
}

TEST_F(OpenAl, LoopingSoundsKeepPlayingOneShotsEnd) {
    auto clip = backend->loadClip(writeTone("blip.wav", 0.05));
    ASSERT_TRUE(clip);
    hx::PlayParams once;
    hx::PlayParams loop;
    loop.loop = true;
    hx::VoiceId a = backend->play(clip, once);
    hx::VoiceId b = backend->play(clip, loop);
    // The null device mixes in real time; give it time to run past the clip's end.
    for (int i = 0; i < 30 && backend->isPlaying(a); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        backend->update(0.02);
    }
    EXPECT_FALSE(backend->isPlaying(a)) << "a one-shot sound ends and gives its voice back";
    EXPECT_TRUE(backend->isPlaying(b));
    backend->pauseAll(true);
    EXPECT_TRUE(backend->isPlaying(b)) << "paused, not stopped";
    backend->pauseAll(false);
    backend->stop(b);
    EXPECT_EQ(backend->activeVoices(), 0u);
}

}  // namespace
