#pragma once
// The short tokens puzzle files use for tiles ("N" for NormalRot, "P2" for Portal_2, ...), both ways.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "simulation/cell.h"

namespace hexheal {

// The sixteen kind names, in catalogue order.
inline constexpr std::array<std::string_view, 16> kAllKindNames = {
    "DefaultRot",   "GreenRot",       "FastRot",    "NormalRot",        "StoneRot",    "StoneRot2",
    "StoneRot3",    "DevilRot",       "Normal2Rot", "AntiNormalRot",    "AntiFastRot", "AntiStoneRot",
    "AntiDevilRot", "AntiNormal2Rot", "CrystalRot", "AntiAntiDevilRot",
};

bool isKindName(std::string_view name);

// What a token of a puzzle row stands for.
struct TokenMeaning {
    bool painted = false;  // false for "."
    std::string tileName;  // kind name or "Portal_<n>"
    int portalGroup = -1;  // the group number for portal tiles
    // The kind a kind tile starts with; ground for portal tiles and ".".
    CellKind kind = CellKind::DefaultRot;
};

// Reads one token; on failure returns nothing and fills `error` with the problem (without a location).
std::optional<TokenMeaning> readTileToken(std::string_view token, std::string* error);

// The token written for a kind in the row form: the short token where there is one, else the full name.
std::string tokenForKind(std::string_view kindName);

}  // namespace hexheal
