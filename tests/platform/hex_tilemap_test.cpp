#include <gtest/gtest.h>

#include <cmath>

#include "platform/game_object.h"
#include "platform/hex_tilemap.h"

namespace {

using hx::GameObject;
using hx::Vec3;
using hx::Vec3i;

struct Map {
    hx::Engine engine;
    GameObject& grid = GameObject::create("grid");
    hx::HexGridLayout& layout = grid.addComponent<hx::HexGridLayout>();
    hx::HexTilemap& map = GameObject::create("map", &grid).addComponent<hx::HexTilemap>();
};

constexpr float kRow = 0.8660254037844386f;

TEST(HexTilemap, CellCentresFollowTheOddRowOffset) {
    Map m;
    EXPECT_EQ(m.map.cellToWorld({0, 0, 0}), (Vec3{0.f, 0.f, 0.f}));
    EXPECT_EQ(m.map.cellToWorld({2, 1, 0}), (Vec3{2.5f, kRow, 0.f}));
    EXPECT_EQ(m.map.cellToWorld({2, 2, 0}), (Vec3{2.f, 2 * kRow, 0.f}));
    EXPECT_EQ(m.map.cellToWorld({0, -1, 0}), (Vec3{0.5f, -kRow, 0.f}));  // odd also below zero
    // Neighbouring centres lie one unit apart: an odd row touches columns x and x + 1 above it.
    Vec3 odd = m.map.cellToWorld({3, 1, 0});
    for (Vec3i n : {Vec3i{3, 2, 0}, Vec3i{4, 2, 0}, Vec3i{3, 0, 0}, Vec3i{4, 0, 0}, Vec3i{2, 1, 0}, Vec3i{4, 1, 0}})
        EXPECT_NEAR((m.map.cellToWorld(n) - odd).length(), 1.f, 1e-5) << n.x << "," << n.y;
}

TEST(HexTilemap, EveryCentreOfA40By40MapPicksItsOwnCell) {
    Map m;
    m.grid.transform().setLocalPosition({-3.25f, 7.5f, 0.f});
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 40; ++y) {
            Vec3i c{x, y, 0};
            ASSERT_EQ(m.map.worldToCell(m.map.cellToWorld(c)), c) << x << "," << y;
        }
}

TEST(HexTilemap, PicksByTheHexagonNearItsSlantedEdges) {
    Map m;
    // The circumradius of a unit-spaced hexagon is 1/sqrt(3); its top corner lies straight above the
    // centre. Points just inside and outside the slanted edge between (0,0) and (0,1) (up and right).
    const float R = 1.f / std::sqrt(3.f);
    Vec3 c00 = m.map.cellToWorld({0, 0, 0});
    // Midpoint of the edge shared by (0,0) and (0,1): halfway between the centres.
    Vec3 c01 = m.map.cellToWorld({0, 1, 0});
    Vec3 mid{(c00.x + c01.x) / 2, (c00.y + c01.y) / 2, 0.f};
    Vec3 dir{(c01.x - c00.x), (c01.y - c00.y), 0.f};
    EXPECT_EQ(m.map.worldToCell(mid - dir * 0.01f), (Vec3i{0, 0, 0}));
    EXPECT_EQ(m.map.worldToCell(mid + dir * 0.01f), (Vec3i{0, 1, 0}));
    // Just below the top corner of (0,0) is inside; a square test would be wrong at the corner's sides.
    EXPECT_EQ(m.map.worldToCell({0.f, R - 0.01f, 0.f}), (Vec3i{0, 0, 0}));
    EXPECT_EQ(m.map.worldToCell({0.45f, 0.45f, 0.f}), (Vec3i{0, 1, 0}));  // outside (0,0)'s slanted edge
    EXPECT_EQ(m.map.worldToCell({-0.45f, 0.45f, 0.f}), (Vec3i{-1, 1, 0}));
    EXPECT_EQ(m.map.worldToCell({0.49f, 0.f, 0.f}), (Vec3i{0, 0, 0}));
    EXPECT_EQ(m.map.worldToCell({0.51f, 0.f, 0.f}), (Vec3i{1, 0, 0}));
}

TEST(HexTilemap, CompressBoundsShrinksToThePaintedCells) {
    Map m;
    auto tile = std::make_shared<hx::Tile>(hx::Tile{"NormalRot", hx::Color::white(), ""});
    m.map.setTile({5, 5, 0}, tile);
    m.map.setTile({2, 3, 0}, tile);
    m.map.setTile({9, 9, 0}, tile);
    m.map.setTile({9, 9, 0}, nullptr);
    m.map.compressBounds();
    EXPECT_EQ(m.map.cellBounds(), (hx::BoundsInt{{2, 3, 0}, {4, 3, 1}}));
    auto block = m.map.getTilesBlock(m.map.cellBounds());
    ASSERT_EQ(block.size(), 12u);
    EXPECT_EQ(block[0], tile);          // (2, 3): x fastest
    EXPECT_EQ(block[3 + 2 * 4], tile);  // (5, 5)
    EXPECT_EQ(block[1], nullptr);
    EXPECT_EQ(m.map.getTile({2, 3, 0})->name, "NormalRot");
}

}  // namespace
