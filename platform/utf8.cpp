/*
 * Decodes in one pass: the lead byte sets the sequence length, the continuation bytes add six bits
 * each, and the finished value is checked before it is stored.
 */
#include "platform/utf8.h"

namespace hx {

std::vector<std::uint32_t> decodeUtf8(std::string_view text) {
    std::vector<std::uint32_t> out;
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        unsigned c = p[i];
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // The second test catches a sequence cut off by the end of the text; for a single byte it
        // cannot fail.
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= n + (extra == 0 ? 1 : 0)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // Keeps the lead byte's payload: E2 82 AC starts with 2, then becomes 0x82 and finally
        // 0x20AC.
        std::uint32_t cp = extra == 0 ? c : c & (0x3Fu >> extra);
        bool good = true;
        for (int k = 1; k <= extra; ++k) {
            unsigned b = p[i + static_cast<std::size_t>(k)];
            if ((b & 0xC0) != 0x80) {
                good = false;
                break;
            }
            cp = (cp << 6) | (b & 0x3F);
        }
        static constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (!good || cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(0xFFFD);
            // Advances one byte only, so a valid character starting inside the failed sequence is
            // still found.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

}  // namespace hx
