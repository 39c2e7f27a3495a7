// The OpenAL Soft back end on its null device: clips from files, pitch, volume, looping, delays and the
// play position.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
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

// Sounds whose files are still downloading (the browser's later packages): loaded and played before the
// file is there, silent meanwhile, heard once it comes; a file that never comes leaves them silent.
TEST_F(OpenAl, ClipsWhoseFileComesLaterAreHeardOnceItIsIn) {
    const std::string dir = std::string(::testing::TempDir()) + "/later";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    bool downloading = true;
    backend->setFileOnItsWay([&](const std::string& path) { return downloading && !std::filesystem::exists(path); });

    auto music = backend->loadClip(dir + "/music.wav");
    auto blip = backend->loadClip(dir + "/blip.wav");
    auto jingle = backend->loadClip(dir + "/jingle.wav");
    auto never = backend->loadClip(dir + "/never.wav");
    ASSERT_TRUE(music && blip && jingle && never) << "a clip on its way is not a missing clip";
    EXPECT_EQ(music->backendHandle, 0u);
    EXPECT_EQ(music->length, 0.0);
    EXPECT_EQ(backend->waitingClips(), 4u);

    hx::PlayParams loop;
    loop.loop = true;
    loop.music = true;
    loop.startTime = 0.5;  // music going on from where the previous screen left it
    hx::PlayParams once;
    const hx::VoiceId m = backend->play(music, loop);
    const hx::VoiceId b = backend->play(blip, once);
    const hx::VoiceId j = backend->play(jingle, once);
    const hx::VoiceId n = backend->play(never, loop);
    ASSERT_TRUE(m && b && j && n);
    for (int i = 0; i < 10; ++i) backend->update(0.1);  // a second of the game with the sound on its way
    EXPECT_TRUE(backend->isPlaying(m) && backend->isPlaying(b) && backend->isPlaying(j) && backend->isPlaying(n))
        << "waiting sounds count as playing";
    EXPECT_NEAR(backend->position(m), 0.5, 1e-6) << "not started while its file is missing";

    // Three of the four files come; the download then ends without the fourth.
    std::filesystem::copy_file(writeTone("later_music.wav", 3.0), dir + "/music.wav");
    std::filesystem::copy_file(writeTone("later_blip.wav", 0.3), dir + "/blip.wav");
    std::filesystem::copy_file(writeTone("later_jingle.wav", 3.0), dir + "/jingle.wav");
    backend->update(0.0);
    EXPECT_EQ(backend->waitingClips(), 1u) << "the missing file may still come";
    EXPECT_NEAR(music->length, 3.0, 1e-3);
    EXPECT_NE(music->backendHandle, 0u);
    EXPECT_NEAR(backend->position(m), 0.5, 0.1) << "the music starts where it was asked to, once it is in";
    EXPECT_FALSE(backend->isPlaying(b)) << "a short sound due a second ago would have ended: not heard late";
    EXPECT_TRUE(backend->isPlaying(j));
    EXPECT_NEAR(backend->position(j), 1.0, 0.1) << "a long one-shot goes on from where it would be by now";
    EXPECT_TRUE(backend->isPlaying(n));

    downloading = false;
    backend->update(0.0);
    EXPECT_EQ(backend->waitingClips(), 0u);
    EXPECT_FALSE(backend->isPlaying(n)) << "a file that never came ends its sounds";
    EXPECT_EQ(backend->play(never, once), 0u) << "and its clip stays silent";
    EXPECT_TRUE(backend->isPlaying(m));
    backend->stop(m);
    backend->stop(j);
    EXPECT_EQ(backend->activeVoices(), 0u);

    // A sound asked of a waiting clip is heard when its file comes, even if asked with a delay.
    downloading = true;
    auto late = backend->loadClip(dir + "/late.wav");
    hx::PlayParams delayed;
    delayed.delay = 0.2;
    const hx::VoiceId d = backend->play(late, delayed);
    backend->update(0.1);
    std::filesystem::copy_file(writeTone("later_late.wav", 1.0), dir + "/late.wav");
    backend->update(0.0);
    EXPECT_NEAR(backend->position(d), 0.0, 1e-6) << "its delay is not over yet";
    backend->update(0.15);
    EXPECT_TRUE(backend->isPlaying(d));
    EXPECT_NEAR(backend->position(d), 0.05, 0.1);
    // Clips let go of while waiting are forgotten.
    auto dropped = backend->loadClip(dir + "/dropped.wav");
    dropped.reset();
    backend->update(0.0);
    EXPECT_EQ(backend->waitingClips(), 0u);
}

}  // namespace

namespace {

// A tone whose peak is `peak` of full scale; a steady one holds its peak all through, so that sounds
// started a few milliseconds apart still add up to their full sum.
std::string writeLoudTone(const char* name, double seconds, float peak, bool steady = false) {
    std::string path = std::string(::testing::TempDir()) + "/" + name;
    SF_INFO info{};
    info.samplerate = 22050;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return {};
    std::vector<short> s(static_cast<std::size_t>(seconds * 22050));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<short>(32767 * peak * (steady ? 1.0 : std::sin(i * 0.05)));
    sf_write_short(f, s.data(), static_cast<sf_count_t>(s.size()));
    sf_close(f);
    return path;
}

// The effects' bus: however many loud effects start together over the music, what they add up to stays
// under the ceiling; the music is not touched; once they are over the bus comes back to full.
TEST_F(OpenAl, EffectsTogetherStayUnderTheCeiling) {
    auto music = backend->loadClip(writeLoudTone("music.wav", 3.0, 0.5f));
    auto bang = backend->loadClip(writeLoudTone("bang.wav", 0.3, 0.85f, true));
    ASSERT_TRUE(music && bang);
    hx::PlayParams m;
    m.music = true;
    m.loop = true;
    backend->play(music, m);
    backend->update(0.0);
    EXPECT_FLOAT_EQ(backend->effectsGain(), 1.f) << "music alone is as asked";
    hx::PlayParams one;
    hx::VoiceId first = backend->play(bang, one);
    EXPECT_LT(backend->effectsGain(), 1.f) << "0.5 + 0.85 would clip";
    for (int i = 0; i < 7; ++i) backend->play(bang, one);
    // Eight steady bangs over the music: their sum is 8 x 0.85 wherever they overlap, however slowly
    // they were started.
    EXPECT_LE(0.5f + 8 * 0.85f * backend->effectsGain(), hx::OpenAlAudioBackend::kCeiling + 0.01f);
    EXPECT_GT(backend->effectsGain(), 0.f) << "still heard";
    EXPECT_TRUE(backend->isPlaying(first));
    for (int i = 0; i < 150 && backend->activeVoices() > 1; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        backend->update(0.01);
    }
    ASSERT_EQ(backend->activeVoices(), 1u) << "the bangs are over";
    for (int i = 0; i < 100; ++i) backend->update(0.02);
    EXPECT_FLOAT_EQ(backend->effectsGain(), 1.f) << "the bus comes back";
}

#ifdef HEXHEAL_GAME_EXE
// Samples of a recording (one channel) and its rate, read through libsndfile.
std::vector<float> readRecording(const std::string& path, int* rate) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return {};
    std::vector<float> s(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(f, s.data(), info.frames);
    sf_close(f);
    *rate = info.samplerate * info.channels;  // samples a second, all channels together
    return s;
}

// A loss of puzzle 2 with the effects and the music at full, as OpenAL's wave writer records it at the
// real pace of the game (one channel, floating point, so nothing is spread or cut): no sample comes
// within 1 dB of full scale, and no half second is more than 6 dB louder than the median half second
// (the music with what plays over it).
TEST(GameSound, APuzzleLostNeverClips) {
    const std::string dir = std::string(::testing::TempDir()) + "/hexheal-loss-sound";
    std::filesystem::create_directories(dir);
    const std::string wav = dir + "/loss.wav", conf = dir + "/alsoft.conf";
    {
        FILE* f = std::fopen(conf.c_str(), "w");
        ASSERT_TRUE(f);
        std::fprintf(f, "[general]\nchannels=mono\nsample-type=float32\nfrequency=44100\n[wave]\nfile=%s\n",
                     wav.c_str());
        std::fclose(f);
    }
    // Puzzle 2 with nothing dropped: every plant is overrun by 4.6 s and the loss plays out until about 9.6 s.
    const std::string cmd = "env -u HEXHEAL_DATA_DIR ALSOFT_DRIVERS=wave ALSOFT_CONF=\"" + conf +
                            "\" HEXHEAL_LOG_LEVEL=error \"" + HEXHEAL_GAME_EXE + "\" --puzzle 2 --screenshot \"" + dir +
                            "/loss.png\" --frames 600 --real-time > \"" + dir + "/log.txt\" 2>&1";
    // The wave writer mixes on its own thread at the pace of the wall clock; on a machine too busy to give
    // it its share it falls behind, and what it has not mixed when the game quits is never written. Such a
    // short recording says nothing about the sound, so the game is played again (at most three times).
    int rate = 0;
    std::vector<float> s;
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::filesystem::remove(wav);
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        s = readRecording(wav, &rate);
        ASSERT_GT(rate, 0);
        if (s.size() > static_cast<std::size_t>(rate) * 8) break;
        std::printf("only %.1f s recorded (the mixer was starved): playing again\n", double(s.size()) / rate);
    }
    ASSERT_GT(s.size(), static_cast<std::size_t>(rate) * 8) << "at least 8 s recorded";

    float peak = 0.f;
    for (float x : s) peak = std::max(peak, std::abs(x));
    EXPECT_LE(20.0 * std::log10(peak), -1.0) << "peak " << peak;

    // Loudness of every half second (overlapping by half), in dB of full scale.
    const std::size_t w = static_cast<std::size_t>(rate) / 2;
    std::vector<double> windows;
    for (std::size_t at = 0; at + w <= s.size(); at += w / 2) {
        double sum = 0.0;
        for (std::size_t i = at; i < at + w; ++i) sum += double(s[i]) * s[i];
        windows.push_back(10.0 * std::log10(std::max(sum / w, 1e-12)));
    }
    std::vector<double> sorted = windows;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2], loudest = sorted.back();
    EXPECT_GT(median, -40.0) << "the music was recorded";
    EXPECT_LE(loudest - median, 6.0) << "loudest half second " << loudest << " dB, median " << median << " dB";
}
#endif

}  // namespace
