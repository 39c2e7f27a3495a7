#pragma once
// Reading JSON written by people (puzzles, settings): strict about what the general parser lets through.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace hx {

// Parses `text` as one JSON document. Besides the grammar (and UTF-8, which the parser checks), a key
// that appears twice in one object is refused: the general parser would keep the last one silently,
// and an author who wrote a key twice meant one of them. On failure returns nothing and fills `error`
// with one line saying what is wrong (outside text in it quoted and cut). Running out of memory is
// reported the same way rather than thrown.
// Arrays and objects may nest at most kMaxJsonDepth deep: what people write needs a handful of levels,
// and a file of nothing but brackets would otherwise cost hundreds of bytes of memory per byte.
inline constexpr int kMaxJsonDepth = 64;

std::optional<nlohmann::json> parseJsonText(std::string_view text, std::string* error, bool ignoreComments = false);

}  // namespace hx
