#pragma once
// A small strict reader of PCM WAV files (RIFF/WAVE, 8- or 16-bit integer samples, one or two
// channels), for builds that have no sound-file library. Every size in the file is checked against the
// bytes actually there: a chunk that claims more than the file holds, a missing "fmt " or "data" chunk,
// or a format other than plain PCM is refused with a reason, never read past.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hx {

struct PcmSound {
    int sampleRate = 0;
    int channels = 0;
    std::vector<std::int16_t> samples;  // interleaved, 16-bit whatever the file's sample size
};

// Decodes a whole WAV file held in memory; on failure returns nothing and says why in `error`.
std::optional<PcmSound> decodeWav(std::string_view bytes, std::string* error = nullptr);

}  // namespace hx
