/*
 * Translates puzzle tokens to tile names and back through one table of short forms. readTileToken
 * tries the dot, the short tokens, the full kind names and last the portal forms, and the first
 * match decides; tokenForKind searches the same table by kind.
 */
#include "simulation/kind_tokens.h"

#include "platform/log_quote.h"

#include <algorithm>
#include <charconv>

namespace hexheal {

namespace {

struct ShortToken {
    std::string_view token;
    std::string_view kind;
};

constexpr std::array<ShortToken, 10> kShortTokens = {{
    {"_", "DefaultRot"},
    {"G", "GreenRot"},
    {"N", "NormalRot"},
    {"M", "Normal2Rot"},
    {"F", "FastRot"},
    {"V", "DevilRot"},
    {"S", "StoneRot"},
    {"S2", "StoneRot2"},
    {"S3", "StoneRot3"},
    {"C", "CrystalRot"},
}};

// A decimal group number: digits only, fitting a 32-bit integer.
std::optional<int> readGroupNumber(std::string_view digits) {
    // The digit check comes before from_chars because that would accept a leading minus; empty
    // text also fails here.
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    int n = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // A number such as 99999999999 passes the digit check but overflows int, so it is refused
    // here.
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return n;
}

}  // namespace

bool isKindName(std::string_view name) {
    return std::find(kAllKindNames.begin(), kAllKindNames.end(), name) != kAllKindNames.end();
}

std::optional<TokenMeaning> readTileToken(std::string_view token, std::string* error) {
    if (token == ".") return TokenMeaning{};
    for (const ShortToken& s : kShortTokens)
        if (s.token == token) return TokenMeaning{true, std::string(s.kind), -1, cellKindNamed(s.kind)};
    if (isKindName(token)) return TokenMeaning{true, std::string(token), -1, cellKindNamed(token)};
    // Portal tiles: "P<n>" or the full tile name "Portal_<n>".
    if (!token.empty() && token[0] == 'P') {
        std::string_view digits = token.substr(1);
        if (token.substr(0, 7) == "Portal_") digits = token.substr(7);
        // The name is rebuilt from the number, so P2, P02 and Portal_2 all become Portal_2 with
        // group 2.
        if (auto n = readGroupNumber(digits)) return TokenMeaning{true, "Portal_" + std::to_string(*n), *n};
        if (error)
            *error = "malformed portal token " + hx::quoteForLog(token) +
                     " (expected P followed by a decimal group number, e.g. P1)";
        return std::nullopt;
    }
    if (error) *error = "unknown token " + hx::quoteForLog(token);
    return std::nullopt;
}

std::string tokenForKind(std::string_view kindName) {
    for (const ShortToken& s : kShortTokens)
        if (s.kind == kindName) return std::string(s.token);
    // A name without a short token comes back unchecked, so Portal_2 stays Portal_2, which
    // readTileToken can read.
    return std::string(kindName);
}

}  // namespace hexheal
