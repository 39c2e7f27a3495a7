/*
 * Turns the two save records into one text and back, and moves that text in and out of a data
 * folder. Encoding serializes each record through save_format and wraps the bytes with their name,
 * size and checksum. Decoding runs the same steps backwards and checks the outer layers first:
 * header line, part names, base64, size and checksum, and only then the records themselves. The
 * folder functions sit on top of this pair and use the save loader and writer for the disk. No
 * state is kept between calls.
 */
#include "progression/save_bundle.h"

#include <array>
#include <cstdio>
#include <cstdlib>

#include "platform/files.h"
#include "platform/log.h"
#include "progression/save_format.h"
#include "progression/save_load.h"

namespace hexheal {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Each group of three bytes becomes 24 bits, read out as four 6-bit indexes into kAlphabet. The
// single byte 0x41 gives v = 0x410000, indexes 16 and 16, so "QQ==".
std::string base64(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t v = 0;
        // Missing bytes of a short last group enter as zeros, so v is 24 bits wide in every round
        // and the shifts below stay the same.
        for (std::size_t k = 0; k < 3; ++k) v = (v << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        // n bytes fill n + 1 characters; the remaining places are padding.
        for (std::size_t k = 0; k < 4; ++k) out += k <= n ? kAlphabet[(v >> (18 - 6 * k)) & 63] : '=';
    }
    return out;
}

// The reverse of base64; empty text gives empty bytes, not a failure.
std::optional<std::string> unbase64(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::array<int, 256> value;
    value.fill(-1);
    for (int i = 0; i < 64; ++i) value[static_cast<unsigned char>(kAlphabet[i])] = i;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        std::uint32_t v = 0;
        int pad = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const char c = text[i + k];
            // Padding counts only in the last two places of the final group; elsewhere '=' has no
            // entry in the table and is refused.
            if (c == '=' && i + 4 == text.size() && k >= 2) {
                ++pad;
                v <<= 6;
                continue;
            }
            // Once a '=' was seen, a further ordinary character is an error, as in "QQ=A".
            if (pad || value[static_cast<unsigned char>(c)] < 0) return std::nullopt;
            v = (v << 6) | static_cast<std::uint32_t>(value[static_cast<unsigned char>(c)]);
        }
        // Each padding character stands for one byte that was not there: "QQ==" has pad 2 and
        // yields one byte.
        for (int k = 0; k < 3 - pad; ++k) out += static_cast<char>((v >> (16 - 8 * k)) & 0xff);
    }
    return out;
}

std::string part(const char* name, const std::string& bytes) {
    char head[96];
    std::snprintf(head, sizeof head, "%s %zu %08x\n", name, bytes.size(), saveChecksum(bytes));
    return head + base64(bytes) + "\n";
}

// Splits off the next line (without its end, "\r\n" too).
std::string_view nextLine(std::string_view& text) {
    // Without a newline, end is npos: the whole rest is the line and text becomes empty, which
    // ends the caller's loop.
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

}  // namespace

std::string encodeSaveBundle(const LevelSaveInfoList& levels, const AchievmentSaveCls& achievments) {
    return std::string(kSaveBundleHeader) + "\n" + part(kLevelsSaveName, save_format::encodeLevelSaves(levels)) +
           part(kAchievmentsSaveName, save_format::encodeAchievments(achievments));
}

std::optional<SaveBundle> decodeSaveBundle(std::string_view text, std::string* error) {
    auto refuse = [error](const std::string& why) -> std::optional<SaveBundle> {
        if (error) *error = why;
        return std::nullopt;
    };
    // Tested before anything is decoded, so oversized input costs no further work.
    if (text.size() > kSaveBundleLimit) return refuse("not a Hexheal save (the file is far too large)");
    if (nextLine(text) != kSaveBundleHeader)
        return refuse("not a Hexheal save (it does not begin with \"" + std::string(kSaveBundleHeader) + "\")");
    std::optional<std::string> levels, achievments;
    while (!text.empty()) {
        std::string_view head = nextLine(text);
        // Blank space may trail the last part. A blank line with more data after it goes on with
        // an empty name and is refused below.
        if (head.empty() && text.find_first_not_of("\r\n \t") == std::string_view::npos) break;
        std::string_view body = nextLine(text);
        const std::size_t space = head.find(' ');
        const std::string name(head.substr(0, space));
        // The name selects the destination, so the parts may come in either order.
        std::optional<std::string>* slot = name == kLevelsSaveName        ? &levels
                                           : name == kAchievmentsSaveName ? &achievments
                                                                          : nullptr;
        if (!slot) return refuse("not a Hexheal save (it holds \"" + name.substr(0, 60) + "\")");
        if (*slot) return refuse("a damaged Hexheal save (" + name + " is in it twice)");
        unsigned long size = 0, crc = 0;
        char rest = 0;
        const std::string numbers(space == std::string_view::npos ? std::string_view{} : head.substr(space + 1));
        // Exactly two conversions must succeed. A third means something follows the checksum, such
        // as a ninth hex digit, which lands in rest.
        if (std::sscanf(numbers.c_str(), "%lu %8lx%c", &size, &crc, &rest) != 2)
            return refuse("a damaged Hexheal save (the line of " + name + " is not readable)");
        auto bytes = unbase64(body);
        if (!bytes || bytes->size() != size || saveChecksum(*bytes) != crc)
            return refuse("a damaged Hexheal save (" + name + " in it is cut short or changed)");
        if (bytes->size() > hx::kSaveFileLimit) return refuse("a damaged Hexheal save (" + name + " is too large)");
        *slot = std::move(*bytes);
    }
    if (!levels || !achievments)
        return refuse(std::string("a damaged Hexheal save (") + (levels ? kAchievmentsSaveName : kLevelsSaveName) +
                      " is missing)");
    std::string why;
    // Both records must decode before a bundle is returned, so the caller never gets just one of
    // them.
    auto levelRecords = save_format::decodeLevelSaves(*levels, &why);
    if (!levelRecords) return refuse(std::string("a damaged Hexheal save (") + kLevelsSaveName + ": " + why + ")");
    auto achievmentRecord = save_format::decodeAchievments(*achievments, &why);
    if (!achievmentRecord)
        return refuse(std::string("a damaged Hexheal save (") + kAchievmentsSaveName + ": " + why + ")");
    return SaveBundle{std::move(*levelRecords), std::move(*achievmentRecord)};
}

std::string exportSaveFolder(const std::string& folder) {
    const std::string levels = folder + "/" + kLevelsSaveName, achievments = folder + "/" + kAchievmentsSaveName;
    // Each loader takes its own file first and the other one second, hence the swapped arguments.
    return encodeSaveBundle(loadLevelSavesFile(levels, achievments), loadAchievmentsFile(achievments, levels));
}

// The folder is not touched until the whole bundle has decoded; a refusal leaves
// decodeSaveBundle's message in *error.
bool importSaveFolder(std::string_view text, const std::string& folder, std::string* error) {
    auto bundle = decodeSaveBundle(text, error);
    if (!bundle) return false;
    const std::string levels = folder + "/" + kLevelsSaveName, achievments = folder + "/" + kAchievmentsSaveName;
    if (!saveSaveFiles(levels, &bundle->levels, achievments, &bundle->achievments)) {
        if (error) *error = "the saves could not be written in " + folder;
        return false;
    }
    return true;
}

}  // namespace hexheal
