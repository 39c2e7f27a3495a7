#pragma once
// A puzzle grid on a fresh engine, built from rows in the puzzle-file form (top row first): the tile map
// painted to draw them and the cells' starts the grid is built from, as a puzzle template gives both.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/collider.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/hex_tilemap.h"
#include "platform/time.h"
#include "simulation/brush_shapes.h"
#include "simulation/game_manager_base.h"
#include "simulation/grid_preview.h"
#include "simulation/kind_tokens.h"
#include "simulation/level_state.h"
#include "simulation/tile_block_manager.h"

namespace hexheal {

struct TestLevel : LevelStateBase {};

// Counts the calls out that the grid makes to the scene controller.
struct TestManager : GameManagerBase {
    // The answer given for whatever puzzle is asked about. A test that needs it true calls
    // makeManager() first and sets it before build().
    bool savedFound = false;
    int uncovered = 0;
    bool massageOpen = false;
    std::vector<std::string> clips;
    bool savedHiddenBlockFound(int) override { return savedFound; }
    void hiddenBlockUncovered() override { ++uncovered; }
    bool massageWindowShowing() const override { return massageOpen; }
    void PlayClipAndThenKillIt(const std::string& clip, hx::GameObject*, bool, bool, float, float, float) override {
        // Only the clip's name is kept, in call order, so a test can compare the whole list.
        clips.push_back(clip);
    }
};

class GridFixture : public ::testing::Test {
protected:
    hx::Engine engine;
    TestManager* gm = nullptr;
    GridPreviewParentCls* brushes = nullptr;
    TestLevel* level = nullptr;
    TileBlockManagerCls* grid = nullptr;
    // Seconds per frame. At 0.01 a delay of 0.8 takes about 80 frames; a test may change it to
    // play at another rate.
    double dt = 1.0 / 100.0;

    void build(const std::vector<std::string>& rows, const std::function<void(TileBlockManagerCls&)>& author = {}) {
        if (!gm) makeManager();
        auto& root = hx::GameObject::create("1");
        level = &root.addComponent<TestLevel>();
        auto& gridObject = hx::GameObject::create("Grid", &root);
        gridObject.addComponent<hx::HexGridLayout>();
        grid = &gridObject.addComponent<TileBlockManagerCls>();
        gridObject.addComponent<hx::BoxCollider2D>().setEnabled(false);
        auto& map = hx::GameObject::create("Tilemap", &gridObject).addComponent<hx::HexTilemap>();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const int y = static_cast<int>(rows.size() - 1 - i);
            std::string row = rows[i];
            std::size_t pos = 0;
            int x = 0;
            while (pos < row.size()) {
                while (pos < row.size() && row[pos] == ' ') ++pos;
                std::size_t start = pos;
                while (pos < row.size() && row[pos] != ' ') ++pos;
                if (pos == start) break;
                auto m = readTileToken(row.substr(start, pos - start), nullptr);
                if (m && m->painted) {
                    // As a puzzle file gives them: the tile to draw, and the cell's start in its own types.
                    map.setTile({x, y, 0}, std::make_shared<hx::Tile>(hx::Tile{m->tileName, {}, {}}));
                    grid->CellStarts.push_back({{x, y}, m->kind, m->portalGroup});
                }
                ++x;
            }
        }
        if (author) author(*grid);
        level->BlockManager = grid;
        grid->GameManager = gm;
        grid->Init();
    }

    void makeManager() {
        auto& gmObject = hx::GameObject::create("GameManager");
        gm = &gmObject.addComponent<TestManager>();
        gm->useDefaultArt();
        gm->InitCellTypes();
    }
    // The eight brush previews, started (as the scene has them before any puzzle).
    void withBrushes() {
        if (!gm) makeManager();
        auto shapes = loadBrushShapes(nullptr);
        // A failed assertion leaves only this helper; the calling test goes on, with brushes still
        // null.
        ASSERT_TRUE(shapes);
        auto& holder = hx::GameObject::create("GridPreviewParent");
        brushes = &holder.addComponent<GridPreviewParentCls>();
        buildGridPreviews(holder, *shapes, *gm);
        gm->GridPreviewParentCls_ = brushes;
        frame();
    }
    hx::Vec3 centre(int x, int y) { return grid->TileMap_->getCellCenterWorld({x, y, 0}); }
    void press(int x, int y) {
        hx::PointerEvent e;
        e.worldPosition = centre(x, y);
        // Calls the handler directly, so neither the input queue nor the pointer collider takes
        // part. Tests of dragging use engine.input() instead.
        grid->onPointerDown(e);
    }

    void frame() { engine.frame(dt); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // Runs frames until the game clock reaches `t` (the frame at or after it has run).
    void runUntil(float t) {
        while (engine.frameCount() < 0 || hx::Time::time() < t) frame();
    }
    TileBlockCls& at(int x, int y) {
        TileBlockCls* b = grid->blockAt(x, y);
        EXPECT_NE(b, nullptr) << x << "," << y;
        return *b;
    }
    const std::string& kind(int x, int y) { return grid->cellAt(x, y)->Name; }
    const std::string& pending(int x, int y) { return grid->record(grid->board().pending(at(x, y).Cell))->Name; }
    int cell(int x, int y) { return at(x, y).Cell; }
    // Blocks holding kind `name` on the board.
    int& counted(const char* name) { return grid->board().counts[static_cast<std::size_t>(cellKindNamed(name))]; }
    // Makes `name` arrive on (x, y) at the next step, as a wave does.
    void arrive(int x, int y, const std::string& name) { grid->arrive(x, y, cellKindNamed(name), hx::Time::time()); }
    float now() const { return hx::Time::time(); }
};

}  // namespace hexheal
