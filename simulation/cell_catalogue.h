#pragma once
// The sixteen cell kinds of the game, the tiles their colours and sprites come from, and the rules that
// map a rot to its healing kind. The scene controller owns one catalogue for its whole life.

#include <memory>
#include <string_view>
#include <vector>

#include "platform/hex_tilemap.h"
#include "simulation/cell.h"

namespace hexheal {

using SourceTile = std::shared_ptr<hx::Tile>;

class CellCatalogue {
public:
    // Builds the sixteen shared records from the source tiles and fills AllCellTypes.
    void InitCellTypes();
    // Copies each source tile's current colour into its record (every kind but AntiAntiDevilRot).
    void SetRotsColors();
    // The shared healing record for a rot (or stone, or AntiDevilRot); throws std::logic_error("hoooo")
    // for any other kind.
    const CellPtr& GetProperAnti(const CellCls& cell) const;

    // The shared record of the kind with this name, or null.
    const CellPtr& kindNamed(std::string_view name) const;

    // Fills the source tiles, AllTileBases and the three replacement sprites with the game's art.
    void useDefaultArt();

    // --- the sixteen kinds ---
    CellPtr DefaultRot, FastRot, AntiFastRot, NormalRot, AntiNormalRot, GreenRot, StoneRot, StoneRot2, StoneRot3,
        AntiStoneRot, DevilRot, AntiDevilRot, Normal2Rot, AntiNormal2Rot, CrystalRot, AntiAntiDevilRot;

    // --- the tiles colours and sprites are read from ---
    SourceTile DefaultRotColor, NormalRotColor, AntiNormalRotColor, AntiAntiDevilRotColor, GreenRotColor,
        AntiFastRotColor, FastRotColor, StoneRotColor, StoneRot2Color, StoneRot3Color, AntiStoneRotColor, DevilRotColor,
        AntiDevilRotColor, AntiDevilRotDeathColor, Normal2RotColor, AntiNormal2RotColor, CrystalRotColor,
        GridPreviewDropNotPossibleColor, GridPreviewDropossibleColor;

    // The tiles the grid paints, found by name.
    std::vector<hx::TileRef> AllTileBases;

    SpriteRef GreenRotMobileSprite, StoneRotMobileSprite, CrystalMobileSprite;

    std::vector<CellPtr> AllCellTypes;
};

}  // namespace hexheal
