#pragma once
// UTF-8 text to code points, for drawing text glyph by glyph.

#include <cstdint>
#include <string_view>
#include <vector>

namespace hx {

// Malformed input (a stray continuation byte, a cut or overlong sequence, a surrogate, a value beyond
// U+10FFFF) becomes U+FFFD, one for each byte that starts no valid sequence; decoding then goes on.
std::vector<std::uint32_t> decodeUtf8(std::string_view text);

}  // namespace hx
