/*
 * Builds the puzzle screen's objects: a canvas holding the puzzle name and two counters, and a hex
 * tile map painted either from a numbered puzzle file or from a built-in table. Both map builders
 * look tiles up by name in a catalogue and return the map together with its starting counts. The
 * counters are left untouched until the HUD is given its text functions, which it then polls in
 * lateUpdate. A press on a painted cell spawns a separate object that carries the splash and the
 * sound.
 */
#include "apps/hexheal/puzzle_view.h"

#include "gameplay/puzzle_file.h"
#include "platform/audio.h"
#include "platform/clip_library.h"
#include "platform/collider.h"
#include "platform/files.h"
#include "platform/game_object.h"
#include "platform/hex_tilemap.h"
#include "platform/input.h"
#include "platform/particle_presets.h"
#include "platform/particle_system.h"
#include "platform/tilemap_renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "simulation/cell_catalogue.h"

namespace hexheal {
namespace {

hx::ui::Text& addText(hx::GameObject& parent, const std::string& name, hx::Vec2 anchorMin, hx::Vec2 anchorMax,
                      float fontSize, hx::ui::TextAnchor align) {
    auto& o = hx::GameObject::create(name, &parent);
    auto& rt = o.addComponent<hx::ui::RectTransform>();
    rt.anchorMin = anchorMin;
    rt.anchorMax = anchorMax;
    // The negative width makes the label 40 units narrower than its anchor span, keeping the text
    // off the frame's edges.
    rt.sizeDelta = {-40.f, 0.f};
    auto& t = o.addComponent<hx::ui::Text>();
    t.fontSize = fontSize;
    t.alignment = align;
    return t;
}

// The shared tiles of the game's cell kinds, by name.
const hx::TileRef* tileNamed(const CellCatalogue& cat, const std::string& name) {
    // The result points into the catalogue's own list, so it must not outlive `cat`. Empty entries
    // are skipped.
    for (auto& t : cat.AllTileBases)
        if (t && t->name == name) return &t;
    return nullptr;
}

// Leaves both counts at zero for the caller to fill in.
PuzzleMap makeMapObject(int cols, int rows) {
    auto& grid = hx::GameObject::create("Grid");
    grid.addComponent<hx::HexGridLayout>();
    auto& tm = hx::GameObject::create("Tilemap", &grid);
    auto& map = tm.addComponent<hx::HexTilemap>();
    tm.addComponent<hx::TilemapRenderer>();
    auto& box = tm.addComponent<hx::BoxCollider2D>();
    // Deliberately generous: 7 columns give a width of 18. TapFeedback tests the pressed cell
    // itself, so presses on the margin do nothing.
    box.size = {static_cast<float>(cols) * 2.f + 4.f, static_cast<float>(rows) * 2.f + 4.f};
    auto& fb = tm.addComponent<TapFeedback>();
    fb.map = &map;
    return {&map, cols, rows, 0, 0};
}

}  // namespace

void PuzzleHud::lateUpdate() {
    // Calling an empty std::function throws, so the source is tested as well as the label.
    if (drops && dropsText) drops->text = "Drops: " + dropsText();
    if (crystals && crystalsText) {
        std::string c = crystalsText();
        // "3" shows as "Crystals: 3", while "0" or an empty string blanks the label.
        crystals->text = c.empty() || c == "0" ? std::string() : "Crystals: " + c;
    }
}

PuzzleHud& buildPuzzleHud(const std::string& titleText) {
    auto& root = hx::GameObject::create("InLevelCanvas");
    auto& canvas = root.addComponent<hx::ui::Canvas>();
    canvas.referenceResolution = {1080.f, 1920.f};
    canvas.matchWidthOrHeight = 0.f;
    // The interface is laid out 800 units wide here: 1080 reference pixels are 800 layout units.
    const float unit = 1080.f / 800.f;

    auto& frame = hx::GameObject::create("ButtonFrame", &root);
    auto& frt = frame.addComponent<hx::ui::RectTransform>();
    frt.anchorMin = {0.f, 0.f};
    frt.anchorMax = {1.f, 0.f};
    frt.pivot = {0.5f, 0.f};
    // The anchors already span the full width, so only the height is given: 110 layout units
    // become 148.5 reference pixels.
    frt.sizeDelta = {0.f, kButtonFrameHeight * unit};
    auto& fimg = frame.addComponent<hx::ui::Image>();
    fimg.sprite = "frames/ButtonFrame";
    fimg.type = hx::ui::Image::Type::Sliced;
    fimg.color = {0.f, 0.f, 0.f, 0.35f};
    fimg.raycastTarget = true;  // presses on the frame never reach the map below it

    auto& hud = root.addComponent<PuzzleHud>();
    hud.drops = &addText(frame, "AntiBacteriaRemaining", {0.f, 0.f}, {0.5f, 1.f}, 52.f, hx::ui::TextAnchor::MiddleLeft);
    hud.crystals = &addText(frame, "CrystalRemaining", {0.5f, 0.f}, {1.f, 1.f}, 52.f, hx::ui::TextAnchor::MiddleRight);

    auto& top = hx::GameObject::create("LevelNameFrame", &root);
    auto& trt = top.addComponent<hx::ui::RectTransform>();
    trt.anchorMin = {0.f, 1.f};
    trt.anchorMax = {1.f, 1.f};
    trt.pivot = {0.5f, 1.f};
    trt.sizeDelta = {0.f, kNameLabelHeight * unit};
    hud.title = &addText(top, "LevelName", {0.f, 0.f}, {1.f, 1.f}, 58.f, hx::ui::TextAnchor::MiddleCenter);
    hud.title->text = titleText;
    return hud;
}

PuzzleMap buildPuzzleMap(int number, std::string* error) {
    auto file = loadPuzzleFile(hx::contentPath("Levels/" + std::to_string(number) + ".json"), error);
    // The returned `map` is null here, which is how a caller tells that nothing was built.
    if (!file) return {};
    CellCatalogue cat;
    cat.useDefaultArt();
    PuzzleMap pm = makeMapObject(file->cols, file->rows);
    for (int y = 0; y < file->rows; ++y)
        for (int x = 0; x < file->cols; ++x) {
            const std::string& name = file->tileAt(x, y);
            if (name.empty()) continue;
            // Portal cells and waves start as empty ground; the kinds painted there arrive later.
            const hx::TileRef* t = tileNamed(cat, name.rfind("Portal", 0) == 0 ? "DefaultRot" : name);
            // An unknown name is painted as plain ground; if the catalogue lacks that too, the
            // cell stays empty.
            if (!t) t = tileNamed(cat, "DefaultRot");
            if (t) pm.map->setTile({x, y, 0}, *t);
        }
    pm.drops = file->brushCount;
    pm.crystals = file->crystalCount;
    return pm;
}

PuzzleMap buildSampleMap() {
    // Every kind of block on a small field: ground, the four rots and their healing kinds, plants,
    // stones and a crystal.
    static const char* rows[] = {
        "DefaultRot DefaultRot GreenRot DefaultRot DefaultRot DefaultRot DefaultRot",
        "DefaultRot NormalRot NormalRot DefaultRot StoneRot DefaultRot GreenRot",
        "DefaultRot NormalRot AntiNormalRot DefaultRot StoneRot2 DefaultRot DefaultRot",
        "GreenRot DefaultRot DefaultRot CrystalRot StoneRot3 FastRot FastRot",
        "DefaultRot Normal2Rot AntiNormal2Rot DefaultRot DefaultRot AntiFastRot FastRot",
        "DefaultRot Normal2Rot DefaultRot DevilRot AntiDevilRot DefaultRot DefaultRot",
        "DefaultRot DefaultRot GreenRot DevilRot DefaultRot GreenRot DefaultRot",
    };
    CellCatalogue cat;
    cat.useDefaultArt();
    const int n = static_cast<int>(std::size(rows));
    // The 7 must match the number of names in each row above, while the row count follows the
    // table.
    PuzzleMap pm = makeMapObject(7, n);
    for (int r = 0; r < n; ++r) {
        // With 7 rows, r = 0 lands on y = 6 and r = 6 on y = 0.
        int y = n - 1 - r;  // first row of the text is the top row of the map
        std::string line = rows[r];
        int x = 0;
        std::size_t pos = 0;
        while (pos <= line.size()) {
            std::size_t sp = line.find(' ', pos);
            std::string name = line.substr(pos, sp == std::string::npos ? std::string::npos : sp - pos);
            // An unknown name leaves its cell unpainted, but x still advances, so the names after
            // it keep their columns.
            if (const hx::TileRef* t = tileNamed(cat, name)) pm.map->setTile({x, y, 0}, *t);
            ++x;
            // The last name has no space after it, so the loop ends here once that name is
            // painted.
            if (sp == std::string::npos) break;
            pos = sp + 1;
        }
    }
    pm.drops = 3;
    pm.crystals = 0;
    return pm;
}

void TapFeedback::onPointerDown(const hx::PointerEvent& e) {
    if (!map) return;
    hx::Vec3i cell = map->worldToCell(e.worldPosition);
    // Besides ignoring presses beside the painted cells, this check guards the getTile dereference
    // below.
    if (!map->hasTile(cell)) return;
    hx::Vec3 at = map->getCellCenterWorld(cell);
    // Each press gets its own object, so quick taps overlap instead of cutting each other's sound
    // or splash short.
    auto& fx = hx::GameObject::create("DropEffect");
    fx.transform().setPosition({at.x, at.y, -1.f});
    auto& ps = fx.addComponent<hx::ParticleSystem>();
    // The splash takes the colour of the tile that was pressed.
    hx::effects::splash(ps, map->getTile(cell)->color);
    auto& snd = fx.addComponent<hx::AudioSource>();
    snd.clip = hx::ClipLibrary::get("DropHealingClip");
    snd.setPitch(0.85f);
    snd.play();
}

}  // namespace hexheal
