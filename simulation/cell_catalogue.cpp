/*
 * Builds the cell kinds as shared records: source tiles supply colour and sprite, and prey lists
 * and healing lookups then link the records by name. The source tiles have to be filled first, by
 * useDefaultArt or otherwise, then InitCellTypes makes the records, and only after that do
 * GetProperAnti and kindNamed have something to find. SetRotsColors can run later to carry changed
 * tile colours into the same records. Whoever holds a record's pointer sees such a change; a
 * separate copy of the record does not.
 */
#include "simulation/cell_catalogue.h"

#include <stdexcept>

namespace hexheal {

namespace {

// A null source tile is accepted and gives a white record with a default sprite. The prey list
// starts as null, which means the kind takes nothing until InitCellTypes gives it a list.
CellPtr makeKind(std::string_view name, float spreadDelay, float lifeTime, bool isAnti, const SourceTile& source) {
    hx::Color color = source ? source->color : hx::Color::white();
    SpriteRef sprite = source ? source->sprite : SpriteRef();
    return std::make_shared<CellCls>(std::string(name), spreadDelay, lifeTime, nullptr, isAnti, color, sprite);
}

// Takes pointers to the catalogue's members and reads each record's name at once, so the records
// named must already exist.
CellCls::PreyList preysOf(std::initializer_list<const CellPtr*> kinds) {
    auto list = std::make_shared<std::vector<std::string>>();
    for (const CellPtr* k : kinds) list->push_back((*k)->Name);
    return list;
}

SourceTile tile(std::string name, std::uint32_t rgb, std::string sprite) {
    return std::make_shared<hx::Tile>(hx::Tile{std::move(name), hx::Color::rgb(rgb), std::move(sprite)});
}

}  // namespace

// Works in three passes whose order matters: make the records, link them by prey lists, then swap
// tile sprites. A second call makes new records, so pointers handed out earlier keep the old ones,
// and the new records pick up the sprites swapped in by the first call.
void CellCatalogue::InitCellTypes() {
    DefaultRot = makeKind("DefaultRot", 0.f, 0.f, false, DefaultRotColor);
    GreenRot = makeKind("GreenRot", 0.f, 0.f, false, GreenRotColor);
    FastRot = makeKind("FastRot", 0.45f, 0.f, false, FastRotColor);
    NormalRot = makeKind("NormalRot", 0.8f, 0.f, false, NormalRotColor);
    StoneRot = makeKind("StoneRot", 0.f, 0.f, false, StoneRotColor);
    StoneRot2 = makeKind("StoneRot2", 0.f, 0.f, false, StoneRot2Color);
    StoneRot3 = makeKind("StoneRot3", 0.f, 0.f, false, StoneRot3Color);
    DevilRot = makeKind("DevilRot", 1.2f, 0.f, false, DevilRotColor);
    Normal2Rot = makeKind("Normal2Rot", 0.8f, 0.f, false, Normal2RotColor);
    AntiNormalRot = makeKind("AntiNormalRot", 0.15f, 0.27f, true, AntiNormalRotColor);
    AntiFastRot = makeKind("AntiFastRot", 0.13f, 0.23f, true, AntiFastRotColor);
    AntiStoneRot = makeKind("AntiStoneRot", 0.17f, 0.6f, true, AntiStoneRotColor);
    AntiDevilRot = makeKind("AntiDevilRot", 0.15f, 0.f, true, AntiDevilRotColor);
    AntiAntiDevilRot = makeKind("AntiAntiDevilRot", 0.15f, 0.27f, true, AntiAntiDevilRotColor);
    AntiNormal2Rot = makeKind("AntiNormal2Rot", 0.15f, 0.27f, true, AntiNormal2RotColor);
    CrystalRot = makeKind("CrystalRot", 0.f, 0.f, false, CrystalRotColor);

    // Prey lists wait until here because they refer to each other's records: FastRot takes
    // NormalRot, and AntiAntiDevilRot takes AntiDevilRot. As kinds 0, 1 and 3, FastRot's three
    // preys give a PreyMask of 1 + 2 + 8 = 11. Kinds without a line here, AntiStoneRot among them,
    // keep the null list.
    NormalRot->SetPreys(preysOf({&DefaultRot, &GreenRot}));
    FastRot->SetPreys(preysOf({&DefaultRot, &NormalRot, &GreenRot}));
    AntiNormalRot->SetPreys(preysOf({&NormalRot}));
    AntiFastRot->SetPreys(preysOf({&FastRot}));
    DevilRot->SetPreys(preysOf({&DefaultRot, &GreenRot, &NormalRot, &FastRot, &Normal2Rot}));
    AntiDevilRot->SetPreys(preysOf({&DevilRot}));
    Normal2Rot->SetPreys(preysOf({&DefaultRot, &GreenRot}));
    AntiNormal2Rot->SetPreys(preysOf({&Normal2Rot}));
    AntiAntiDevilRot->SetPreys(preysOf({&AntiDevilRot}));

    // Same order as the CellKind enumerators, so a kind's integer is also its index here: DevilRot
    // is 7 in both. Keep the two in step when adding a kind.
    AllCellTypes = {DefaultRot,   GreenRot,       FastRot,    NormalRot,       StoneRot,    StoneRot2,
                    StoneRot3,    DevilRot,       Normal2Rot, AntiNormalRot,   AntiFastRot, AntiStoneRot,
                    AntiDevilRot, AntiNormal2Rot, CrystalRot, AntiAntiDevilRot};

    // The mobile sprites replace the pictures of some tiles; the records keep the ones read above.
    auto replace = [](const SourceTile& t, const SpriteRef& s) {
        // Changes the tile object itself, so this has to come after makeKind has read the original
        // sprites.
        if (t) t->sprite = s;
    };
    replace(GreenRotColor, GreenRotMobileSprite);
    for (const SourceTile* t : {&StoneRotColor, &StoneRot2Color, &StoneRot3Color, &AntiDevilRotDeathColor})
        replace(*t, StoneRotMobileSprite);
    for (const SourceTile* t : {&CrystalRotColor, &GridPreviewDropNotPossibleColor, &GridPreviewDropossibleColor})
        replace(*t, CrystalMobileSprite);
}

// Updates the existing records in place and leaves their sprites alone. A pair with a missing
// record or tile is skipped, so that record keeps its colour.
void CellCatalogue::SetRotsColors() {
    const std::pair<CellPtr*, SourceTile*> pairs[] = {
        {&DefaultRot, &DefaultRotColor},     {&GreenRot, &GreenRotColor},
        {&FastRot, &FastRotColor},           {&NormalRot, &NormalRotColor},
        {&StoneRot, &StoneRotColor},         {&StoneRot2, &StoneRot2Color},
        {&StoneRot3, &StoneRot3Color},       {&DevilRot, &DevilRotColor},
        {&Normal2Rot, &Normal2RotColor},     {&AntiNormalRot, &AntiNormalRotColor},
        {&AntiFastRot, &AntiFastRotColor},   {&AntiStoneRot, &AntiStoneRotColor},
        {&AntiDevilRot, &AntiDevilRotColor}, {&AntiNormal2Rot, &AntiNormal2RotColor},
        {&CrystalRot, &CrystalRotColor},
    };
    for (auto [cell, source] : pairs)
        if (*cell && *source) (*cell)->Color_ = (*source)->color;
}

// Compares names, so a copy of a record works as well as the shared one. Needs InitCellTypes to
// have run, as the records are dereferenced. All three stones share AntiStoneRot, and AntiDevilRot
// has its own counter, AntiAntiDevilRot.
const CellPtr& CellCatalogue::GetProperAnti(const CellCls& cell) const {
    const std::string& n = cell.Name;
    if (n == FastRot->Name) return AntiFastRot;
    if (n == NormalRot->Name) return AntiNormalRot;
    if (n == StoneRot->Name || n == StoneRot2->Name || n == StoneRot3->Name) return AntiStoneRot;
    if (n == DevilRot->Name) return AntiDevilRot;
    if (n == Normal2Rot->Name) return AntiNormal2Rot;
    if (n == AntiDevilRot->Name) return AntiAntiDevilRot;
    throw std::logic_error("hoooo");
}

const CellPtr& CellCatalogue::kindNamed(std::string_view name) const {
    // Static because the function returns a reference, which needs a null pointer that outlives
    // the call.
    static const CellPtr kNone;
    for (const CellPtr& c : AllCellTypes)
        if (c->Name == name) return c;
    return kNone;
}

// Makes new tile objects, so existing records do not change until InitCellTypes or SetRotsColors
// reads them, and sprites swapped in by an earlier InitCellTypes are lost.
void CellCatalogue::useDefaultArt() {
    DefaultRotColor = tile("DefaultRot", 0x29303b, "");
    NormalRotColor = tile("NormalRot", 0xed8f29, "");
    AntiNormalRotColor = tile("AntiNormalRot", 0x479eff, "");
    AntiAntiDevilRotColor = tile("AntiAntiDevilRot", 0xff8cb8, "");
    GreenRotColor = tile("GreenRot", 0x5ccc5c, "tiles/GreenRot");
    AntiFastRotColor = tile("AntiFastRot", 0xb8b2ff, "");
    FastRotColor = tile("FastRot", 0xf5d938, "");
    StoneRotColor = tile("StoneRot", 0x9e9ea3, "tiles/StoneRot");
    StoneRot2Color = tile("StoneRot2", 0x7d7d85, "tiles/StoneRot2");
    StoneRot3Color = tile("StoneRot3", 0x5e5e69, "tiles/StoneRot3");
    AntiStoneRotColor = tile("AntiStoneRot", 0xc7dbeb, "");
    DevilRotColor = tile("DevilRot", 0xcc2126, "");
    AntiDevilRotColor = tile("AntiDevilRot", 0xfff5b8, "");
    AntiDevilRotDeathColor = tile("AntiDevilRotDeath", 0x948c7a, "tiles/AntiDevilRotDeath");
    Normal2RotColor = tile("Normal2Rot", 0xc757d1, "");
    AntiNormal2RotColor = tile("AntiNormal2Rot", 0x4ce0c7, "");
    CrystalRotColor = tile("CrystalRot", 0xb2f2ff, "tiles/CrystalRot");
    GridPreviewDropNotPossibleColor = tile("GridPreviewDropNotPossible", 0xff5252, "tiles/DropNotPossibleTile");
    GridPreviewDropossibleColor = tile("GridPreviewDropossible", 0x69f0ae, "tiles/DropPossibleTile");
    GreenRotMobileSprite = "sprites/GreenRotMobileSprite";
    StoneRotMobileSprite = "sprites/StoneRotMobileSprite";
    CrystalMobileSprite = "sprites/CrystalMobileSprite";
    // The sixteen kinds' tiles in AllCellTypes order, then the AntiDevilRot death tile. The two
    // drop preview tiles are left out, so a search of this list does not find them.
    AllTileBases = {DefaultRotColor,       GreenRotColor,       FastRotColor,     NormalRotColor,
                    StoneRotColor,         StoneRot2Color,      StoneRot3Color,   DevilRotColor,
                    Normal2RotColor,       AntiNormalRotColor,  AntiFastRotColor, AntiStoneRotColor,
                    AntiDevilRotColor,     AntiNormal2RotColor, CrystalRotColor,  AntiAntiDevilRotColor,
                    AntiDevilRotDeathColor};
}

}  // namespace hexheal
