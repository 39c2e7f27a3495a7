/*
 * Checks the RIFF header, then walks the chunks in file order, skipping unknown ones. The format
 * chunk fills channels, rate and bits, which the data chunk needs to size and convert its samples,
 * so it has to come first. The first data chunk ends the walk with a result, and each refusal
 * leaves through fail.
 */
#include "platform/wav_reader.h"

#include <cstring>

namespace hx {
namespace {

// Built byte by byte, so neither the alignment of the pointer nor the byte order of the machine
// matters; the unsigned view prevents sign extension.
std::uint32_t le32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return static_cast<std::uint32_t>(u[0]) | static_cast<std::uint32_t>(u[1]) << 8 |
           static_cast<std::uint32_t>(u[2]) << 16 | static_cast<std::uint32_t>(u[3]) << 24;
}

std::uint16_t le16(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return static_cast<std::uint16_t>(u[0] | u[1] << 8);
}

std::optional<PcmSound> fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return std::nullopt;
}

}  // namespace

std::optional<PcmSound> decodeWav(std::string_view bytes, std::string* error) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return fail(error, "not a RIFF/WAVE file");
    // The RIFF size may be short of the real file (some writers stop counting); it may never promise more.
    const std::uint64_t riffEnd = 8ull + le32(bytes.data() + 4);
    if (riffEnd > bytes.size()) return fail(error, "the file is shorter than its RIFF header says");

    bool haveFormat = false;
    int channels = 0, rate = 0, bits = 0;
    std::size_t pos = 12;
    // A chunk header takes 8 bytes; a shorter remainder ends the walk without an error.
    while (pos + 8 <= riffEnd) {
        const char* head = bytes.data() + pos;
        // Held in 64 bits so that adding a size near the 32-bit limit to body cannot wrap around
        // and pass the bounds check.
        const std::uint64_t size = le32(head + 4);
        const std::uint64_t body = pos + 8;
        if (body + size > riffEnd)
            return fail(error, std::string("chunk \"") + std::string(head, 4) + "\" runs past the end of the file");
        const char* data = bytes.data() + body;
        if (std::memcmp(head, "fmt ", 4) == 0) {
            // The fields read below end at byte 16; a longer chunk is accepted and its extra bytes
            // are ignored.
            if (size < 16) return fail(error, "the format chunk is too short");
            const std::uint16_t tag = le16(data);
            channels = le16(data + 2);
            rate = static_cast<int>(le32(data + 4));
            bits = le16(data + 14);
            const std::uint16_t blockAlign = le16(data + 12);
            if (tag != 1) return fail(error, "only plain PCM is read (format tag " + std::to_string(tag) + ")");
            if (channels < 1 || channels > 2)
                return fail(error, std::to_string(channels) + " channels (1 or 2 are read)");
            if (bits != 8 && bits != 16) return fail(error, std::to_string(bits) + "-bit samples (8 or 16 are read)");
            if (rate < 1000 || rate > 192000)
                return fail(error, "sample rate " + std::to_string(rate) + " out of range");
            // Two channels of 16 bits must give 4 bytes per frame.
            if (blockAlign != channels * bits / 8)
                return fail(error, "the block size does not match the sample format");
            haveFormat = true;
        } else if (std::memcmp(head, "data", 4) == 0) {
            // Until a format is known the frame size would be 0, and the division below would
            // fail.
            if (!haveFormat) return fail(error, "the data chunk comes before the format chunk");
            const std::size_t frameBytes = static_cast<std::size_t>(channels) * static_cast<std::size_t>(bits / 8);
            // Rounds down, dropping an incomplete last frame: 10 bytes at 4 per frame make 2
            // frames.
            const std::size_t frames = static_cast<std::size_t>(size) / frameBytes;
            if (frames == 0) return fail(error, "the sound has no samples");
            PcmSound out;
            out.sampleRate = rate;
            out.channels = channels;
            out.samples.resize(frames * static_cast<std::size_t>(channels));
            for (std::size_t i = 0; i < out.samples.size(); ++i) {
                if (bits == 16) {
                    // The cast reads the same 16 bits as signed, so 0xFFFF becomes -1.
                    out.samples[i] = static_cast<std::int16_t>(le16(data + 2 * i));
                } else {
                    // 8-bit WAV samples are unsigned around 128.
                    const auto u = static_cast<unsigned char>(data[i]);
                    // Maps 0 to -32768, 128 to 0 and 255 to 32512, which fits 16 bits without
                    // clamping.
                    out.samples[i] = static_cast<std::int16_t>((static_cast<int>(u) - 128) * 256);
                }
            }
            return out;
        }
        // A 5-byte body at 20 puts the next header at 26. The padding may carry pos one past
        // riffEnd, which simply ends the loop.
        pos = static_cast<std::size_t>(body + size + (size & 1));  // chunks are padded to even sizes
    }
    // Reached only when no data chunk was met; one that precedes the format is refused inside the
    // loop.
    return fail(error, haveFormat ? "the file has no data chunk" : "the file has no format chunk");
}

}  // namespace hx
