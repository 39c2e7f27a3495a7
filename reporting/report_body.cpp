/*
 * Builds the report text by appending to one string, without a JSON library. buildReportBody
 * writes the braces and passes each field to appendMember, which writes the key and has
 * appendReportValue add the value. That function escapes ASCII itself and asks utf8SequenceLength
 * how many bytes the next "?" stands for.
 */
#include "reporting/report_body.h"

#include <cstddef>
#include <cstdint>

namespace hexheal {

namespace {

// Length of the well-formed UTF-8 sequence starting at `i`, or 0 when the byte there does not begin one.
std::size_t utf8SequenceLength(std::string_view s, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    std::size_t len = 0;
    std::uint32_t cp = 0;
    // Bytes 0x80 to 0xC1 cannot start a sequence: they are continuation bytes or leads of overlong
    // two-byte forms. Refusing them here is why the later overlong test covers just lengths 3 and
    // 4.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
        cp = b0 & 0x1Fu;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        cp = b0 & 0x0Fu;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        cp = b0 & 0x07u;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text must be refused before the loop reads s[i + k].
    if (i + len > s.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0u) != 0x80u) return 0;
        // Each continuation byte adds six bits: C3 A9 gives (3 << 6) | 0x29 = 0xE9.
        cp = (cp << 6) | (b & 0x3Fu);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return 0;
    }
    return len;
}

// The key is written unescaped, so it must hold no quotation mark, backslash or control character.
void appendMember(std::string& out, std::string_view key, std::string_view value, bool first) {
    if (!first) out += ',';
    out += '"';
    out += key;
    out += "\":\"";
    appendReportValue(out, value);
    out += '"';
}

}  // namespace

void appendReportValue(std::string& out, std::string_view value) {
    static constexpr char kHex[] = "0123456789abcdef";
    for (std::size_t i = 0; i < value.size();) {
        const auto c = static_cast<unsigned char>(value[i]);
        if (c >= 0x80) {
            const std::size_t len = utf8SequenceLength(value, i);
            out += '?';
            // Advancing by at least one byte keeps the loop moving on bad input. C3 A9 gives one
            // "?", while a cut-off E2 82 at the end gives two, one per byte.
            i += len == 0 ? 1 : len;
            continue;
        }
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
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
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += kHex[c >> 4];
                    out += kHex[c & 0x0F];
                } else {
                    out += static_cast<char>(c);
                }
        }
        ++i;
    }
}

std::string buildReportBody(const ReportFields& f) {
    std::string out;
    // Keys and punctuation take 88 characters, so 96 covers them; escapes can still make the
    // string grow.
    out.reserve(96 + f.EventName.size() + f.ClientID.size() + f.DeviceType.size() + f.Info1.size() + f.Info2.size() +
                f.Info3.size() + f.EEE.size());
    out += '{';
    appendMember(out, "EventName", f.EventName, true);
    appendMember(out, "ClientID", f.ClientID, false);
    appendMember(out, "DeviceType", f.DeviceType, false);
    appendMember(out, "Info1", f.Info1, false);
    appendMember(out, "Info2", f.Info2, false);
    appendMember(out, "Info3", f.Info3, false);
    appendMember(out, "EEE", f.EEE, false);
    out += '}';
    return out;
}

}  // namespace hexheal
