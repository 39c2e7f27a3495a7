/*
 * Builds small WAV files in memory and checks what hx::decodeWav makes of them: rate, channels and
 * samples of good ones, a refusal with a telling message for bad ones. The built files start from
 * a default WavParts, and makeWav turns the changed parts into bytes through put16 and put32. The
 * last test cuts a real clip from the content folder at many lengths instead.
 */
#include "platform/wav_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files.h"

namespace {

// Low byte first, as RIFF wants, whatever the host's byte order: 0x1234 becomes 34 12.
void put16(std::string& s, unsigned v) {
    s += static_cast<char>(v & 0xff);
    s += static_cast<char>((v >> 8) & 0xff);
}
// The low half goes first, so 22050 (0x5622) becomes 22 56 00 00.
void put32(std::string& s, unsigned v) {
    put16(s, v & 0xffff);
    put16(s, v >> 16);
}

// The defaults make a valid mono 16-bit file, so a refusal can be put down to the one field a test
// has changed.
struct WavParts {
    unsigned tag = 1, channels = 1, rate = 22050, bits = 16;
    int blockAlign = -1;  // -1: the right one
    // The length is given because the bytes contain zeros; without it the string would end after
    // the first byte.
    std::string samples = std::string("\x01\x00\xff\x7f\x00\x80", 6);
    long dataSizeDelta = 0;  // what the data chunk claims beyond its bytes
    long riffSizeDelta = 0;
    bool formatFirst = true;
    std::string extraChunk;  // an unknown chunk before the data, e.g. "LIST" with odd size
};

std::string makeWav(const WavParts& p) {
    std::string fmt = "fmt ";
    put32(fmt, 16);
    put16(fmt, p.tag);
    put16(fmt, p.channels);
    put32(fmt, p.rate);
    put32(fmt, p.rate * p.channels * p.bits / 8);
    // Bytes per frame over all channels: 1 * 16 / 8 = 2 by default.
    put16(fmt, p.blockAlign >= 0 ? static_cast<unsigned>(p.blockAlign) : p.channels * p.bits / 8);
    put16(fmt, p.bits);
    std::string data = "data";
    put32(data, static_cast<unsigned>(static_cast<long>(p.samples.size()) + p.dataSizeDelta));
    data += p.samples;
    // The extra chunk goes in only when the format comes first; with the data first it is dropped.
    std::string body = "WAVE" + (p.formatFirst ? fmt + p.extraChunk + data : data + fmt);
    std::string out = "RIFF";
    // The RIFF size leaves out its own eight bytes: by default 4 for WAVE, 24 for the format and
    // 14 for the data make 42.
    put32(out, static_cast<unsigned>(static_cast<long>(body.size()) + p.riffSizeDelta));
    return out + body;
}

TEST(WavReader, ReadsSixteenAndEightBitPcm) {
    std::string error;
    auto s16 = hx::decodeWav(makeWav({}), &error);
    ASSERT_TRUE(s16) << error;
    EXPECT_EQ(s16->sampleRate, 22050);
    EXPECT_EQ(s16->channels, 1);
    EXPECT_EQ(s16->samples, (std::vector<std::int16_t>{1, 32767, -32768}));

    WavParts eight;
    eight.bits = 8;
    eight.channels = 2;
    eight.samples = std::string("\x80\x00\xff\x40", 4);
    auto s8 = hx::decodeWav(makeWav(eight), &error);
    ASSERT_TRUE(s8) << error;
    EXPECT_EQ(s8->channels, 2);
    // Eight-bit samples are unsigned around 0x80, so each becomes (byte - 128) * 256: 0x40 gives
    // -64 * 256.
    EXPECT_EQ(s8->samples, (std::vector<std::int16_t>{0, -32768, 127 * 256, -64 * 256}));
}

TEST(WavReader, SkipsUnknownChunksWithTheirPadding) {
    WavParts p;
    // The chunk claims 3 bytes but takes 8 + 3 + 1. A reader that forgets the pad byte looks for
    // the data chunk one byte too early.
    p.extraChunk = std::string(
        "LIST\x03\x00\x00\x00"
        "abc"
        "\x00",
        12);  // odd size, one pad byte
    std::string error;
    auto s = hx::decodeWav(makeWav(p), &error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->samples.size(), 3u);
}

TEST(WavReader, RefusesWhatItCannotTrust) {
    struct Case {
        const char* what;
        WavParts parts;
        const char* reason;
    };
    std::vector<Case> cases;
    auto add = [&](const char* what, auto change, const char* reason) {
        WavParts p;
        change(p);
        cases.push_back({what, p, reason});
    };
    add(
        "data chunk claims more than the file", [](WavParts& p) { p.dataSizeDelta = 1000; }, "runs past the end");
    // The claim becomes 6 + 0xfffffff0 = 0xfffffff6; adding an offset to that in 32 bits could
    // wrap round and seem to fit.
    add(
        "data size near 4 GiB", [](WavParts& p) { p.dataSizeDelta = 0xfffffff0L; }, "runs past the end");
    add(
        "RIFF size beyond the file", [](WavParts& p) { p.riffSizeDelta = 64; }, "shorter than its RIFF header");
    add(
        "compressed format", [](WavParts& p) { p.tag = 3; }, "only plain PCM");
    add(
        "three channels", [](WavParts& p) { p.channels = 3; }, "channels");
    add(
        "24-bit samples",
        [](WavParts& p) {
            // Six bytes are two whole 3-byte frames, so the sample width is all that is wrong.
            p.bits = 24;
            p.samples = std::string(6, '\0');
        },
        "24-bit");
    add(
        "zero sample rate", [](WavParts& p) { p.rate = 0; }, "sample rate");
    add(
        "block size that lies", [](WavParts& p) { p.blockAlign = 7; }, "block size");
    add(
        "data before format", [](WavParts& p) { p.formatFirst = false; }, "before the format");
    add(
        "no samples", [](WavParts& p) { p.samples.clear(); }, "no samples");
    for (const auto& c : cases) {
        // A fresh string for each case, so that an earlier message cannot satisfy the search.
        std::string error;
        EXPECT_FALSE(hx::decodeWav(makeWav(c.parts), &error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
    std::string error;
    EXPECT_FALSE(hx::decodeWav("RIFF", &error));
    EXPECT_FALSE(hx::decodeWav(std::string("RIFF\x04\x00\x00\x00WAVE", 12), &error));
    EXPECT_NE(error.find("no format chunk"), std::string::npos) << error;
}

TEST(WavReader, EveryTruncationOfAShippedClipIsRefusedOrShorter) {
    auto bytes = hx::readWholeFile(hx::contentPath("sound/button_click.wav"));
    ASSERT_TRUE(bytes);
    auto whole = hx::decodeWav(*bytes);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->sampleRate, 22050);
    EXPECT_GT(whole->samples.size(), 1000u);
    // A cut file never reads past its end (ASan watches) and never yields more samples than the whole.
    for (std::size_t n = 0; n < bytes->size(); n += 97) {
        // The first cut is empty, and the odd step makes the cuts fall on even and odd offsets in
        // turn.
        std::string cut = bytes->substr(0, n);
        auto s = hx::decodeWav(cut);
        if (s) {
            EXPECT_LE(s->samples.size(), whole->samples.size());
        }
    }
}

}  // namespace
