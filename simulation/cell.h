#pragma once
// One kind of cell a block can hold: the ground, a plant, a rot, a stone, a healing kind or the crystal.
// Kinds are told apart by name everywhere; the record itself only carries the kind's constants.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "simulation/sprite_ref.h"

namespace hexheal {

class CellCls {
public:
    using PreyList = std::shared_ptr<const std::vector<std::string>>;

    CellCls(std::string name_, float spreadDelay, float lifeTime, PreyList preys, bool isAnti, hx::Color color_,
            SpriteRef sprite_);

    // True when this kind may take a block whose cell is named `cellName` (exact, case-sensitive match).
    bool CanPreyOn(std::string_view cellName) const;

    int ID = 0;
    std::string Name;
    float SpreadDelay = 0.f;
    float LifeTime = 0.f;
    // Absent (null) for kinds that take nothing. Copies of a record share the same list.
    PreyList Preys;
    bool IsAnti = false;
    SpriteRef Sprite_;
    hx::Color Color_;
};

using CellPtr = std::shared_ptr<CellCls>;

}  // namespace hexheal
