// libFuzzer target for the save file reader: any bytes must either fail cleanly or decode to
// records that write and read back to the same records. Each input is parsed once and decoded as
// the file its root says it is, as the game and the save tool do.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "progression/nrbf.h"
#include "progression/save_format.h"

using namespace hexheal;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto doc = nrbf::read(bytes, &error);
    if (!doc) return 0;

    if (save_format::isLevelSaves(*doc)) {
        auto levels = save_format::decodeLevelSaves(*doc, &error);
        if (!levels) return 0;
        auto again = save_format::decodeLevelSaves(save_format::encodeLevelSaves(*levels), &error);
        if (!again || again->size() != levels->size() || again->capacity() != levels->capacity()) std::abort();
        for (std::int32_t i = 0; i < levels->size(); ++i)
            if (!(*(*again)[i] == *(*levels)[i])) std::abort();
    } else if (auto a = save_format::decodeAchievments(*doc, &error)) {
        auto again = save_format::decodeAchievments(save_format::encodeAchievments(*a), &error);
        // Compare the bytes, not the values: NaN volumes are not equal to themselves.
        if (!again || save_format::encodeAchievments(*again) != save_format::encodeAchievments(*a)) std::abort();
    }
    return 0;
}
