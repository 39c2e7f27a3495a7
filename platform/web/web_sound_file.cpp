/*
 * Reads one sound file into PCM samples. A WAV name falls back to its Ogg twin when the WAV is
 * missing, and the final name then picks the decoder.
 */
#include "platform/web/web_sound_file.h"

#include <cstdlib>
#include <filesystem>

#include <stb/stb_vorbis.h>

#include "platform/files.h"

namespace hx {

std::optional<PcmSound> readSoundFile(const std::string& path, std::string* error) {
    std::string file = path;
    const bool isWav = file.size() > 4 && file.compare(file.size() - 4, 4, ".wav") == 0;
    // An existing WAV wins; otherwise "hit.wav" becomes "hit.ogg", and later error texts carry
    // that name.
    if (isWav && !std::filesystem::exists(file)) file = file.substr(0, file.size() - 4) + ".ogg";
    auto bytes = readWholeFile(file, error);
    if (!bytes) return std::nullopt;
    if (file.size() <= 4 || file.compare(file.size() - 4, 4, ".ogg") != 0) return decodeWav(*bytes, error);

    // The decoder takes its length as an int, so the size must be bounded before the cast below.
    if (bytes->size() > (1u << 30)) {
        if (error) *error = file + ": too large for a clip";
        return std::nullopt;
    }
    int channels = 0, rate = 0;
    short* samples = nullptr;
    const int frames = stb_vorbis_decode_memory(reinterpret_cast<const unsigned char*>(bytes->data()),
                                                static_cast<int>(bytes->size()), &channels, &rate, &samples);
    if (frames <= 0 || !samples || channels < 1 || channels > 2 || rate < 1000 || rate > 192000) {
        std::free(samples);
        if (error) *error = file + ": not a readable Ogg Vorbis clip";
        return std::nullopt;
    }
    PcmSound out;
    out.channels = channels;
    out.sampleRate = rate;
    // A frame holds one sample per channel: 1000 stereo frames give 2000 interleaved values.
    out.samples.assign(samples, samples + static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels));
    std::free(samples);
    return out;
}

}  // namespace hx
