/*
 * Turns checked puzzle files into templates, and templates into playable object trees. The folder
 * scan loads the numbered files in order and hands each good one to makePuzzleTemplate, which
 * converts its cells, waves, hints and messages once. The results are captured by the template's
 * build closure, so later copies neither parse nor convert anything again. instantiate creates the
 * root object and runs that closure under a construction guard; the closure only reads what it
 * captured, so a restart begins from the same data as the first start.
 */
#include "gameplay/puzzle_template.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "gameplay/game_manager.h"
#include "gameplay/level_abs.h"
#include "platform/collider.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/hex_tilemap.h"
#include "platform/log.h"
#include "platform/log_quote.h"
#include "simulation/tile_block_manager.h"

namespace hexheal {

namespace {

void configureLevel(LevelAbs& level, const PuzzleFile& f, const std::vector<MassageInfo>& messages) {
    level.WorldName = f.world;
    level.FirstOfAnything_Name_ID_Description = f.description;
    level.UniqueName = f.uniqueName;
    level.DifficultyNumber = f.difficulty;
    level.LevelStartMassages = messages;
    level.HintEnableByDefalut = f.hintEnableByDefault;
}

}  // namespace

// `file` must not be null, since it is dereferenced at once. The template and its closure each
// hold a share of it, so the caller may drop its own.
LevelTemplate makePuzzleTemplate(std::shared_ptr<const PuzzleFile> file) {
    LevelTemplate t;
    t.objectName = std::to_string(file->number);
    t.WorldName = file->world;
    t.file = file;

    // Start messages get their IDs once, with the template, so restarts can tell them apart.
    std::vector<MassageInfo> messages;
    for (const PuzzleStartMessage& m : file->startMessages) messages.emplace_back(m.sprite, m.text, m.showAfterRestart);

    // One tile per name, shared by every copy, only to draw the map: the grid repaints every cell on Init.
    auto tiles = std::make_shared<std::map<std::string, hx::TileRef>>();
    // Unpainted cells have an empty name and get no tile. A map painted with 500 cells of two
    // names makes just two tiles.
    for (const std::string& name : file->tiles)
        if (!name.empty() && !tiles->count(name)) (*tiles)[name] = std::make_shared<hx::Tile>(hx::Tile{name, {}, {}});

    // How the cells, waves and hints start, in the grid's own types, read once from the file.
    std::vector<std::string> problems;
    auto starts = std::make_shared<const std::vector<CellStart>>(file->cellStarts(&problems));
    // A problem is only logged: the template is still made, with the cells as cellStarts returned
    // them.
    for (const std::string& p : problems) hx::Log::error("puzzle " + std::to_string(file->number) + ": " + p);
    auto waves = std::make_shared<const std::vector<WaveStart>>(file->waveStarts());
    auto hints = std::make_shared<const std::vector<HintStart>>(file->hintStarts());

    // Everything is captured by value because the closure outlives this function and is called
    // once for each copy.
    t.build = [file, messages, tiles, starts, waves, hints](hx::GameObject& root,
                                                            GameManagerCls& controller) -> LevelAbs& {
        const PuzzleFile& f = *file;
        // Only the exact name "Level300Cls" selects that class; any other text gives a
        // LevelEmptyCls. The casts give both branches one common type, so the reference binds to
        // the added component itself.
        LevelAbs& level = f.component == "Level300Cls" ? static_cast<LevelAbs&>(root.addComponent<Level300Cls>())
                                                       : static_cast<LevelAbs&>(root.addComponent<LevelEmptyCls>());
        configureLevel(level, f, messages);
        level.GameManager = &controller;

        hx::GameObject& gridObject = hx::GameObject::create("Grid", &root);
        gridObject.addComponent<hx::HexGridLayout>();
        auto& grid = gridObject.addComponent<TileBlockManagerCls>();
        grid.BrushCount = f.brushCount;
        grid.CrystalCount = f.crystalCount;
        grid.CurrentCrystalBrushGridPreviewName = f.crystalBrush;
        grid.CellStarts = *starts;
        grid.WaveStarts = *waves;
        grid.Hints = *hints;
        grid.HiddenBlockPos = f.hiddenBlock;
        grid.GameManager = &controller;
        level.BlockManager = &grid;
        // The pointer collider is sized and switched on by the grid's first frame.
        gridObject.addComponent<hx::BoxCollider2D>().setEnabled(false);

        hx::GameObject& mapObject = hx::GameObject::create("Tilemap", &gridObject);
        auto& map = mapObject.addComponent<hx::HexTilemap>();
        for (int y = 0; y < f.rows; ++y)
            for (int x = 0; x < f.cols; ++x)
                if (const std::string& name = f.tileAt(x, y); !name.empty()) map.setTile({x, y, 0}, tiles->at(name));
        return level;
    };
    return t;
}

LevelAbs& LevelTemplate::instantiate(GameManagerCls& controller) const {
    // The copy's hooks wait until the whole copy is built and wired.
    hx::Engine::ConstructionGuard construction(hx::Engine::current());
    // The root is created and filled while the guard is alive; it is released only after build has
    // returned.
    return build(hx::GameObject::create(objectName), controller);
}

std::vector<LevelTemplate> loadPuzzleTemplates(const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<std::pair<long long, fs::path>> files;
    std::error_code ec;
    // With an error code, a folder that cannot be opened gives an empty range instead of throwing,
    // so the loop is skipped, the error is logged below and the result is empty.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const fs::path& p = entry.path();
        if (p.extension() != ".json") continue;
        const std::string stem = p.stem().string();
        // Only digits, at most nine of them, so std::stoll can neither throw nor overflow:
        // "12.json" is taken, while "12a.json" and "-1.json" are passed over silently.
        if (stem.empty() || !std::all_of(stem.begin(), stem.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
            stem.size() > 9)
            continue;
        files.emplace_back(std::stoll(stem), p);
    }
    if (ec) hx::Log::error(folder + ": the puzzle folder cannot be read (" + ec.message() + ")");
    // Directory order is unspecified. Sorting by the number first puts 2 before 10, which sorting
    // by name would not; equal numbers such as 7 and 07 are both kept, ordered by path.
    std::sort(files.begin(), files.end());
    std::vector<LevelTemplate> out;
    for (const auto& [n, path] : files) {
        // One bad file costs only its own puzzle: the others and the saves still load.
        std::string error;
        // A refused file comes back empty with its message in `error`; the catch is for
        // exceptions, including those thrown while the template is made.
        try {
            auto file = loadPuzzleFile(path.string(), &error);
            if (!file) {
                hx::Log::error(error);
                continue;
            }
            out.push_back(makePuzzleTemplate(std::make_shared<const PuzzleFile>(std::move(*file))));
        } catch (const std::exception& e) {
            hx::Log::error(path.string() + ": cannot be loaded (" + hx::quoteForLog(e.what()) + ")");
        }
    }
    return out;
}

}  // namespace hexheal
