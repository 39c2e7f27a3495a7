#pragma once
// Sound files of the browser package: its clips are Ogg Vorbis (tools/web-content.py encodes them, far
// smaller to download), found under the name the content gives with ".ogg" in place of ".wav"; a PCM WAV
// file is read as it is.

#include <optional>
#include <string>

#include "platform/wav_reader.h"

namespace hx {

std::optional<PcmSound> readSoundFile(const std::string& path, std::string* error);

}  // namespace hx
