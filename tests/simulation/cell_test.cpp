/*
 * Checks the records of the cell kinds and the catalogue that holds them. A record is first tested
 * alone, for how it matches prey; the catalogue is then tested for the order and values of its
 * sixteen kinds, for the healing kind that answers each rot, and for how colours and sprites pass
 * between tiles and records. Tiles and records are separate objects here: a colour set on a tile
 * reaches a record through SetRotsColors. The last test also reads manifest.json from the content
 * folder and fails without it.
 */
#include "simulation/cell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/files.h"

#include "simulation/cell_catalogue.h"

namespace hexheal {
namespace {

// Art is set before the kinds are made, the same order GridFixture::makeManager keeps.
CellCatalogue catalogue() {
    CellCatalogue c;
    c.useDefaultArt();
    c.InitCellTypes();
    return c;
}

// A null prey list means the kind takes nothing, not even a kind of its own name. With a list the
// match is case-sensitive, so "greenrot" misses "GreenRot", and a kind is no prey to itself unless
// it is listed.
TEST(CellCls, CanPreyOnComparesNamesExactly) {
    CellCls none("GreenRot", 0.f, 0.f, nullptr, false, {}, {});
    EXPECT_FALSE(none.CanPreyOn("GreenRot"));
    EXPECT_FALSE(none.CanPreyOn("DefaultRot"));
    auto preys = std::make_shared<const std::vector<std::string>>(std::vector<std::string>{"DefaultRot", "GreenRot"});
    CellCls rot("NormalRot", 0.8f, 0.f, preys, false, {}, {});
    EXPECT_TRUE(rot.CanPreyOn("GreenRot"));
    EXPECT_FALSE(rot.CanPreyOn("greenrot"));
    EXPECT_FALSE(rot.CanPreyOn("NormalRot"));
    EXPECT_EQ(rot.ID, 0);
}

TEST(CellCatalogue, TheSixteenKinds) {
    struct Row {
        const char* name;
        float delay, life;
        bool anti;
        std::vector<std::string> preys;  // empty: absent
    };
    // The rows stand in the order of AllCellTypes, since the loop below pairs them by index: a
    // kind added or moved there needs the same change here. Delays and lives are compared exactly,
    // so they must be written as the same float values.
    const Row rows[] = {
        {"DefaultRot", 0, 0, false, {}},
        {"GreenRot", 0, 0, false, {}},
        {"FastRot", 0.45f, 0, false, {"DefaultRot", "NormalRot", "GreenRot"}},
        {"NormalRot", 0.8f, 0, false, {"DefaultRot", "GreenRot"}},
        {"StoneRot", 0, 0, false, {}},
        {"StoneRot2", 0, 0, false, {}},
        {"StoneRot3", 0, 0, false, {}},
        {"DevilRot", 1.2f, 0, false, {"DefaultRot", "GreenRot", "NormalRot", "FastRot", "Normal2Rot"}},
        {"Normal2Rot", 0.8f, 0, false, {"DefaultRot", "GreenRot"}},
        {"AntiNormalRot", 0.15f, 0.27f, true, {"NormalRot"}},
        {"AntiFastRot", 0.13f, 0.23f, true, {"FastRot"}},
        {"AntiStoneRot", 0.17f, 0.6f, true, {}},
        {"AntiDevilRot", 0.15f, 0, true, {"DevilRot"}},
        {"AntiNormal2Rot", 0.15f, 0.27f, true, {"Normal2Rot"}},
        {"CrystalRot", 0, 0, false, {}},
        {"AntiAntiDevilRot", 0.15f, 0.27f, true, {"AntiDevilRot"}},
    };
    CellCatalogue c = catalogue();
    ASSERT_EQ(c.AllCellTypes.size(), 16u);
    for (std::size_t i = 0; i < 16; ++i) {
        const CellCls& k = *c.AllCellTypes[i];
        EXPECT_EQ(k.Name, rows[i].name);
        EXPECT_EQ(k.SpreadDelay, rows[i].delay) << k.Name;
        EXPECT_EQ(k.LifeTime, rows[i].life) << k.Name;
        EXPECT_EQ(k.IsAnti, rows[i].anti) << k.Name;
        // A kind without prey must hold a null pointer; a pointer to an empty list would fail
        // here.
        if (rows[i].preys.empty())
            EXPECT_EQ(k.Preys, nullptr) << k.Name;
        else
            ASSERT_TRUE(k.Preys && *k.Preys == rows[i].preys) << k.Name;
    }
}

// The results are compared as pointers, so the answer has to be the catalogue's own record and not
// an equal copy. The three stone kinds share AntiStoneRot, and AntiDevilRot, itself a healing
// kind, has AntiAntiDevilRot as its answer.
TEST(CellCatalogue, ProperAnti) {
    CellCatalogue c = catalogue();
    const std::pair<const char*, const char*> map[] = {
        {"FastRot", "AntiFastRot"},       {"NormalRot", "AntiNormalRot"},       {"StoneRot", "AntiStoneRot"},
        {"StoneRot2", "AntiStoneRot"},    {"StoneRot3", "AntiStoneRot"},        {"DevilRot", "AntiDevilRot"},
        {"Normal2Rot", "AntiNormal2Rot"}, {"AntiDevilRot", "AntiAntiDevilRot"},
    };
    for (auto [from, to] : map) EXPECT_EQ(c.GetProperAnti(*c.kindNamed(from)), c.kindNamed(to)) << from;
    // Kinds with no answer throw std::logic_error with exactly this text. A call that returns
    // normally is reported with the kind's name.
    for (const char* none : {"GreenRot", "DefaultRot", "CrystalRot", "AntiNormalRot"}) {
        try {
            c.GetProperAnti(*c.kindNamed(none));
            ADD_FAILURE() << none;
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), "hoooo");
        }
    }
}

TEST(CellCatalogue, SetRotsColorsSkipsAntiAntiDevilRot) {
    CellCatalogue c = catalogue();
    const hx::Color startAAD = c.AntiAntiDevilRot->Color_;
    const hx::Color red{1, 0, 0, 1};
    // The tile of AntiAntiDevilRot is painted red too. Its record keeping the colour read above
    // therefore shows that SetRotsColors passes it over, not that its tile had nothing new to
    // give.
    for (const SourceTile* t : {&c.DefaultRotColor, &c.NormalRotColor, &c.AntiNormalRotColor, &c.AntiAntiDevilRotColor,
                                &c.GreenRotColor, &c.AntiFastRotColor, &c.FastRotColor, &c.StoneRotColor,
                                &c.StoneRot2Color, &c.StoneRot3Color, &c.AntiStoneRotColor, &c.DevilRotColor,
                                &c.AntiDevilRotColor, &c.Normal2RotColor, &c.AntiNormal2RotColor, &c.CrystalRotColor})
        (*t)->color = red;
    c.SetRotsColors();
    for (const CellPtr& k : c.AllCellTypes) {
        if (k->Name == "AntiAntiDevilRot")
            EXPECT_EQ(k->Color_, startAAD);
        else
            EXPECT_EQ(k->Color_, red) << k->Name;
    }
}

TEST(CellCatalogue, MobileSpritesReplaceTileSpritesNotRecordSprites) {
    CellCatalogue c = catalogue();
    // Tiles may borrow another kind's sprite: the spent AntiDevilRot tile shows the stone one, and
    // the tile for a possible drop shows the crystal.
    EXPECT_EQ(c.GreenRotColor->sprite, c.GreenRotMobileSprite);
    EXPECT_EQ(c.AntiDevilRotDeathColor->sprite, c.StoneRotMobileSprite);
    EXPECT_EQ(c.GridPreviewDropossibleColor->sprite, c.CrystalMobileSprite);
    EXPECT_NE(c.GreenRot->Sprite_, c.GreenRotMobileSprite);
    EXPECT_NE(c.CrystalRot->Sprite_, c.CrystalMobileSprite);
}

// A kind looks the same on the map as in the splash, story and tutorial pictures: the tiles are tinted
// with the colour the art was drawn with (content/manifest.json, written by tools/art/make_art.py).
TEST(CellCatalogue, EveryKindIsTintedWithTheColourOfItsArt) {
    auto text = hx::readWholeFile(hx::contentPath("manifest.json"), nullptr);
    ASSERT_TRUE(text);
    const auto tiles = nlohmann::json::parse(*text)["art"]["tiles"];
    CellCatalogue c = catalogue();
    int compared = 0;
    for (const CellPtr& kind : c.AllCellTypes) {
        SCOPED_TRACE(kind->Name);
        // Asked before the lookup below, because indexing a const nlohmann::json object with a
        // missing key is undefined behaviour.
        ASSERT_TRUE(tiles.contains(kind->Name));
        const auto& want = tiles[kind->Name]["color"];
        const hx::TileRef* tile = nullptr;
        for (const hx::TileRef& t : c.AllTileBases)
            if (t && t->name == kind->Name) tile = &t;
        ASSERT_NE(tile, nullptr);
        const float got[3] = {(*tile)->color.r, (*tile)->color.g, (*tile)->color.b};
        // The tolerance is half a step of an 8-bit channel plus a little for float error, about
        // 0.0021. A colour rounded to 8 bits passes, while one a whole step away (about 0.0039)
        // fails.
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i].get<float>(), 0.5f / 255.f + 1e-4f) << "channel " << i;
        ++compared;
    }
    // Keeps the test from passing on an empty list of kinds, where the loop would compare nothing.
    EXPECT_EQ(compared, 16);
}

}  // namespace
}  // namespace hexheal
