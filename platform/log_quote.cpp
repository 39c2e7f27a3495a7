/*
 * Escaping is one pass over the text, with no state kept between calls. At each step a strict
 * decoder says how many bytes the next character takes; a length of 0 marks a bad byte, which is
 * escaped alone so the loop still advances. The decoded code point then picks a short escape, a
 * numeric escape or a plain copy.
 */
#include "platform/log_quote.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace hx {
namespace {

// Length of the valid UTF-8 sequence starting at text[i] and its code point, or 0 when the bytes there
// are not one (stray continuation byte, overlong form, surrogate, above U+10FFFF, cut short).
std::size_t utf8Sequence(std::string_view text, std::size_t i, std::uint32_t* codePoint) {
    // The caller must pass i below text.size(). codePoint is written only when a length is
    // returned.
    const auto b0 = static_cast<unsigned char>(text[i]);
    std::size_t len;
    std::uint32_t cp, min;
    if (b0 < 0x80) {
        *codePoint = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        // The bytes E2 82 AC give 0x2, then 0x82, then 0x20AC, which is above this length's
        // minimum of 0x800.
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // Written as a subtraction because i is within the text, so it cannot wrap.
    if (text.size() - i < len) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // The minimum catches overlong forms: C0 AF decodes to 0x2F, below 0x80.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    *codePoint = cp;
    return len;
}

void appendHexByte(std::string& out, unsigned char b) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\x%02X", b);
    out += buf;
}

}  // namespace

std::string quoteForLog(std::string_view text, std::size_t maxChars) {
    std::string out;
    out.reserve(std::min(text.size(), maxChars) + 2);
    out += '"';
    std::size_t i = 0, chars = 0;
    while (i < text.size() && chars < maxChars) {
        std::uint32_t cp = 0;
        const std::size_t len = utf8Sequence(text, i, &cp);
        // Counts input characters, not output, so 200 line breaks come out as 400 characters
        // between the quotes.
        ++chars;
        if (len == 0) {
            appendHexByte(out, static_cast<unsigned char>(text[i]));
            // Skipping a single byte lets a valid character right after the bad one survive.
            ++i;
            continue;
        }
        switch (cp) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case 0:
                out += "\\0";
                break;
            default:
                if (cp < 0x20 || cp == 0x7F) {
                    appendHexByte(out, static_cast<unsigned char>(cp));
                } else if ((cp >= 0x80 && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029) {
                    // The largest value here is 0x2029, so six characters and the terminator fit.
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(cp));
                    out += buf;
                } else {
                    out.append(text.substr(i, len));
                }
        }
        i += len;
    }
    out += '"';
    if (i < text.size()) out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

}  // namespace hx
