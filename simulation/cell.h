#pragma once
// One kind of cell a block can hold: the ground, a plant, a rot, a stone, a healing kind or the crystal.
// Puzzle files, tiles and traces name kinds; the record carries the kind's constants and, beside the
// name, the kind as a small integer worked out from the name when the record is made. The grid's board
// holds only those integers (see RotBoard), so the two never disagree.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "simulation/sprite_ref.h"

namespace hexheal {

// The sixteen kinds, in the catalogue's order, and Other for any name outside them.
enum class CellKind : std::uint8_t {
    DefaultRot,
    GreenRot,
    FastRot,
    NormalRot,
    StoneRot,
    StoneRot2,
    StoneRot3,
    DevilRot,
    Normal2Rot,
    AntiNormalRot,
    AntiFastRot,
    AntiStoneRot,
    AntiDevilRot,
    AntiNormal2Rot,
    CrystalRot,
    AntiAntiDevilRot,
    Other
};

// The kind of this exact (case-sensitive) name.
CellKind cellKindNamed(std::string_view name);

class CellCls {
public:
    using PreyList = std::shared_ptr<const std::vector<std::string>>;

    CellCls(std::string name_, float spreadDelay, float lifeTime, PreyList preys, bool isAnti, hx::Color color_,
            SpriteRef sprite_);

    // True when this kind may take a block whose cell is named `cellName` (exact, case-sensitive match).
    bool CanPreyOn(std::string_view cellName) const;
    // The same answer for a cell record, without comparing names when both kinds are known.
    bool CanPreyOn(const CellCls& cell) const {
        if (cell.Kind != CellKind::Other && !preysOutsideKinds_)
            return (PreyMask >> static_cast<unsigned>(cell.Kind)) & 1u;
        return CanPreyOn(cell.Name);
    }
    // True when the two records are of the same kind (their names are equal).
    bool SameKindAs(const CellCls& other) const {
        return Kind == other.Kind && (Kind != CellKind::Other || Name == other.Name);
    }
    bool Is(CellKind k) const { return Kind == k; }
    // Replaces the prey list (null: takes nothing) and the bit mask kept beside it.
    void SetPreys(PreyList preys);

    int ID = 0;
    // Set once, by the constructor, together with Kind.
    std::string Name;
    CellKind Kind = CellKind::Other;
    // Bit k is set when the prey list names kind k; names outside the sixteen are looked up by name.
    std::uint32_t PreyMask = 0;
    float SpreadDelay = 0.f;
    float LifeTime = 0.f;
    // Absent (null) for kinds that take nothing. Copies of a record share the same list.
    PreyList Preys;
    bool IsAnti = false;
    SpriteRef Sprite_;
    hx::Color Color_;

private:
    bool preysOutsideKinds_ = false;
};

using CellPtr = std::shared_ptr<CellCls>;

}  // namespace hexheal
