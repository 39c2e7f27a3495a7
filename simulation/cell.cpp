/*
 * Gives each cell record its small-integer kind and its prey bit mask, both derived from names
 * through cellKindNamed, so that the inline comparisons in the class can avoid strings.
 */
#include "simulation/cell.h"

#include <algorithm>
#include <array>

namespace hexheal {

namespace {
// The index of a name here is cast straight to CellKind, so this order must match the enumerators.
constexpr std::array<std::string_view, 16> kKindNames = {
    "DefaultRot",   "GreenRot",       "FastRot",    "NormalRot",        "StoneRot",    "StoneRot2",
    "StoneRot3",    "DevilRot",       "Normal2Rot", "AntiNormalRot",    "AntiFastRot", "AntiStoneRot",
    "AntiDevilRot", "AntiNormal2Rot", "CrystalRot", "AntiAntiDevilRot",
};
}  // namespace

CellKind cellKindNamed(std::string_view name) {
    for (std::size_t i = 0; i < kKindNames.size(); ++i)
        if (kKindNames[i] == name) return static_cast<CellKind>(i);
    return CellKind::Other;
}

// Kind is computed from Name, not from the moved-from parameter; this works because Name is
// declared before Kind in the class.
CellCls::CellCls(std::string name_, float spreadDelay, float lifeTime, PreyList preys, bool isAnti, hx::Color color_,
                 SpriteRef sprite_)
    : Name(std::move(name_)),
      Kind(cellKindNamed(Name)),
      SpreadDelay(spreadDelay),
      LifeTime(lifeTime),
      IsAnti(isAnti),
      Sprite_(std::move(sprite_)),
      Color_(color_) {
    SetPreys(std::move(preys));
}

// Assigning Preys directly would leave the mask stale. A list of DefaultRot and GreenRot sets bits
// 0 and 1, giving a mask of 3.
void CellCls::SetPreys(PreyList preys) {
    Preys = std::move(preys);
    PreyMask = 0;
    preysOutsideKinds_ = false;
    if (!Preys) return;
    for (const std::string& p : *Preys) {
        const CellKind k = cellKindNamed(p);
        if (k == CellKind::Other)
            preysOutsideKinds_ = true;
        else
            PreyMask |= 1u << static_cast<unsigned>(k);
    }
}

bool CellCls::CanPreyOn(std::string_view cellName) const {
    if (!Preys) return false;
    return std::any_of(Preys->begin(), Preys->end(), [&](const std::string& p) { return p == cellName; });
}

}  // namespace hexheal
