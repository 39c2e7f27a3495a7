/*
 * Builds the level-select scene in code and switches it between campaigns. buildLevelSelectScreen
 * sorts the puzzles into worlds, makes one manager per campaign with a page for each world that
 * has puzzles, and then one canvas whose swiper panels serve all four campaigns. It returns
 * pointers into that object tree, with the managers switched off. To show a campaign,
 * SetButtonManager picks its manager and background picture, and Show takes that manager, fits the
 * camera and lays the pages under the panels. Hide switches the canvas and the manager off again.
 */
#include "frontend/level_select_screen.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string_view>
#include <vector>

#include "frontend/level_button.h"
#include "frontend/level_button_grid.h"
#include "frontend/level_button_manager.h"
#include "frontend/level_button_this_world_isclosed.h"
#include "frontend/page_swiper.h"
#include "frontend/refusal_feedback.h"
#include "frontend/saved_state.h"
#include "frontend/screen_fitting.h"
#include "frontend/ui_build.h"
#include "frontend/utility.h"
#include "platform/camera.h"
#include "platform/clip_library.h"
#include "platform/collider.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/hex_tilemap.h"
#include "platform/sprite_renderer.h"
#include "platform/text_label.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "progression/global_manager.h"
#include "progression/level_host.h"
#include "progression/level_select_rules.h"
#include "progression/locked_reason.h"

namespace hexheal {

using namespace ui_build;

namespace {

// The scale is set on the button's object, so its parts grow with it: the 2 by 2.3125 background
// becomes 2.5 by about 2.89 units, which fits the 2.9 spacing below.
constexpr float kButtonScale = 1.25f;
// With alternate rows shifted by half a cell, a diagonal neighbour is 1.45 across and 2.51 up,
// which is about 2.9 away, the same as a neighbour in the row. Changing one number alone makes the
// honeycomb uneven.
constexpr hx::Vec2 kCell{2.9f, 2.51f};  // neighbouring level buttons, centre to centre
constexpr int kWideRow = 4, kNarrowRow = 3;

// The worlds are listed in page order. A string_view does not own its text, so the names must be
// literals or other lasting strings.
struct CampaignWorlds {
    const char* managerName;
    std::vector<std::string_view> worlds;
};

// The size is in the parent's local units, so under a level button it is scaled by kButtonScale
// too.
hx::SpriteRenderer& Sprite(hx::GameObject& parent, const std::string& name, const std::string& sprite, hx::Vec3 local,
                           hx::Vec2 size, int order) {
    hx::GameObject& o = hx::GameObject::create(name, &parent);
    o.transform().setLocalPosition(local);
    auto& sr = o.addComponent<hx::SpriteRenderer>();
    sr.sprite = sprite;
    sr.size = size;
    sr.sortingOrder = order;
    return sr;
}

hx::TextLabel& Label(hx::GameObject& parent, const std::string& name, hx::Vec3 local, float size, int order,
                     hx::Color color = ui_build::kInk) {
    hx::GameObject& o = hx::GameObject::create(name, &parent);
    o.transform().setLocalPosition(local);
    auto& t = o.addComponent<hx::TextLabel>();
    t.characterSize = size;
    t.sortingOrder = order;
    t.color = color;
    return t;
}

// The number ties a button to its puzzle: the save lookup, the hidden block and the locked reason
// all go by it.
LevelButtonCls& MakeLevelButton(hx::GameObject& page, LevelHost* host, std::int32_t number, hx::Vec3 local) {
    hx::GameObject& o = hx::GameObject::create("LevelButton" + std::to_string(number), &page);
    o.transform().setLocalPosition(local);
    o.transform().setLocalScale({kButtonScale, kButtonScale, 1.f});
    auto& bg = o.addComponent<hx::SpriteRenderer>();
    bg.sprite = "LevelButton";
    bg.size = {2.f, 2.3125f};
    o.addComponent<hx::BoxCollider2D>().size = {1.9f, 2.2f};
    auto& b = o.addComponent<LevelButtonCls>();
    b.LevelNumber = number;
    b.GameManager = host;
    b.backgroud_ = &bg;
    b.RefusedClip = hx::ClipLibrary::get("DropRefusedClip");
    // The glow is larger than the background, so it shows around the button's edge, while its
    // order of -1 keeps it below the icons (2 and 3) and the number (20).
    b.Glow = &Sprite(o, "Glow", "LevelButtonGlow", {0.f, 0.f, 0.f}, {2.5f, 2.89f}, -1).gameObject();
    Label(o, "Text", {0.f, 0.12f, 0.f}, 0.72f, 20);
    b.LockIcon = &Sprite(o, "Lock", "Lock", {0.f, 0.72f, 0.f}, {0.5f, 0.5f}, 2).gameObject();
    b.Green1 = &Sprite(o, "Green1", "Plant", {-0.45f, -0.55f, 0.f}, {0.42f, 0.42f}, 2);
    b.Green2 = &Sprite(o, "Green2", "Plant", {0.f, -0.68f, 0.f}, {0.42f, 0.42f}, 2);
    b.Green3 = &Sprite(o, "Green3", "Plant", {0.45f, -0.55f, 0.f}, {0.42f, 0.42f}, 2);
    b.HiddenBlockSprite = &Sprite(o, "HiddenBlock", "HiddenBlock", {0.62f, 0.5f, 0.f}, {0.36f, 0.36f}, 3);
    return b;
}

// One page: the world's puzzles in a honeycomb of rows of four and three, from the top.
void MakePage(LevelButtonManagerCls& manager, const std::string& world, const std::vector<std::int32_t>& numbers) {
    hx::GameObject& page = hx::GameObject::create("Page " + world, &manager.gameObject());
    page.addComponent<LevelButtonGroupCls>();

    // The rows are counted before anything is placed, because the vertical centring needs their
    // number. Ten puzzles fill rows of 4, 3 and 3, so rows becomes 3.
    int rows = 0;
    for (std::size_t left = numbers.size(); left > 0; ++rows) {
        std::size_t cap = rows % 2 == 0 ? kWideRow : kNarrowRow;
        // The count is unsigned, so std::min keeps it from wrapping below zero when the last row
        // is not full.
        left -= std::min(left, cap);
    }
    hx::GameObject& gridObject = hx::GameObject::create("Grid", &page);
    auto& layout = gridObject.addComponent<hx::HexGridLayout>();
    layout.cellSize = kCell;
    auto& map = gridObject.addComponent<hx::HexTilemap>();
    // Row r lands on cell row topY - r, so an even topY puts wide rows on even cell rows and
    // narrow ones on odd. Three rows give topY 2 and cell rows 2 to 0; four give topY 4 and cell
    // rows 4 to 1.
    const int topY = rows % 2 == 0 ? rows : rows - 1;  // the top row is a wide (even) row
    // The mean of the top and bottom cell rows, times the row spacing. For three rows that is (2 +
    // 0) * 0.5 * 2.51 = 2.51.
    const float middleY = (topY + (topY - rows + 1)) * 0.5f * kCell.y;
    // Moves the grid left by half the width between the outer centres of a wide row, 1.5 * 2.9 =
    // 4.35, and brings the middle of the rows to y 0.6. With three rows the grid's y is 0.6 - 2.51
    // = -1.91.
    const hx::Vec3 gridAt{-(kWideRow - 1) * 0.5f * kCell.x, 0.6f - middleY, 0.f};
    gridObject.transform().setLocalPosition(gridAt);
    auto& grid = gridObject.addComponent<LevelButtonGridCls>();
    grid.grid = &layout;
    grid.tileMap_ = &map;
    grid.LevelGroup_ = &manager;

    std::size_t next = 0;
    for (int r = 0; next < numbers.size(); ++r) {
        int cap = r % 2 == 0 ? kWideRow : kNarrowRow;
        int k = static_cast<int>(std::min<std::size_t>(cap, numbers.size() - next));
        // A short last row is moved in by half its spare cells, rounded down: one puzzle in a wide
        // row starts at column 1, three start at column 0.
        int first = (cap - k) / 2;
        for (int c = 0; c < k; ++c) {
            // The cell centre is in the grid's space, but the button hangs under the page, so the
            // grid's offset is added.
            hx::Vec3 cell = layout.cellCenterLocal({first + c, topY - r, 0});
            MakeLevelButton(page, manager.GameManager, numbers[next++], gridAt + cell);
        }
    }
}

// One overlay serves all pages of a campaign: it hangs under the manager, which moves it to the
// page in view. Its orders, 29 to 32, lie above a button's highest, 20, so it covers the buttons.
LevelButtonThisWorldIsclosedCls& MakeClosedOverlay(hx::GameObject& parent) {
    hx::GameObject& o = hx::GameObject::create("ThisWorldIsClosed", &parent);
    o.transform().setLocalPosition({0.f, 0.6f, 0.f});
    auto& overlay = o.addComponent<LevelButtonThisWorldIsclosedCls>();
    // A picture name the manifest does not know draws a flat rectangle of the colour.
    auto& shade = Sprite(o, "Shade", "FlatShade", {0.f, 0.f, 0.f}, {16.f, 15.f}, 29);
    shade.color = {0.02f, 0.05f, 0.07f, 0.78f};
    Sprite(o, "Picture", "ThisWorldIsClosed", {0.f, 2.2f, 0.f}, {6.f, 6.f}, 30);
    // The words sit on a plate of their own, so the buttons under the shade never show through them.
    Sprite(o, "Plate", "FlatShade", {0.f, -2.95f, 0.f}, {9.6f, 2.7f}, 30).color = {0.02f, 0.05f, 0.07f, 0.94f};
    // The plant pair and the achievement pair share the same spots, so showing both at once would
    // draw one over the other. The manager sets each by its own flag.
    overlay.PlantIcon = &Sprite(o, "PlantIcon", "Plant", {-1.9f, -2.4f, 0.f}, {1.3f, 1.3f}, 31).gameObject();
    overlay.PlantText = &Label(o, "PlantText", {0.6f, -2.4f, 0.f}, 1.1f, 32);
    overlay.AchievementIcon =
        &Sprite(o, "AchievementIcon", "Achievement", {-1.9f, -2.4f, 0.f}, {1.3f, 1.3f}, 31).gameObject();
    overlay.AchievementText = &Label(o, "AchievementText", {0.6f, -2.4f, 0.f}, 1.1f, 32);
    overlay.ReasonText = &Label(o, "ReasonText", {0.f, -3.7f, 0.f}, 0.6f, 32);
    auto& c1 = Label(o, "CrystalC1", {0.f, -2.4f, 0.f}, 0.62f, 32);
    c1.text = "Open puzzle 6 of the main puzzles\nto start the crystal puzzles";
    overlay.CrystalC1 = &c1.gameObject();
    // Hidden until the manager finds that the page in view belongs to a closed world.
    o.setActive(false);
    return overlay;
}

}  // namespace

LevelSelectScreen buildLevelSelectScreen(hx::GameObject* parent, LevelHost& host,
                                         std::span<const LevelTemplateInfo> levels, LevelSelectActions actions) {
    // The guard lives until the function returns, so the tree is built, wired and switched off
    // while it is held.
    hx::Engine::ConstructionGuard construction(hx::Engine::current());
    LevelSelectScreen screen;

    auto& bg = hx::GameObject::create("LevelSelectBackground", parent);
    auto& bgSprite = bg.addComponent<hx::SpriteRenderer>();
    bgSprite.sprite = screen.OrusBackground;
    bgSprite.sortingOrder = -100;
    bg.addComponent<FitScreenCls>();
    screen.LevelSelectBackground = &bg;

    // Puzzles by world, in number order.
    std::map<std::string, std::vector<std::int32_t>, std::less<>> byWorld;
    // A template whose name gives no number, or which has no world, gets no button.
    for (const auto& l : levels)
        if (auto n = parseLevelNumber(l.objectName); n && l.WorldName) byWorld[*l.WorldName].push_back(*n);
    // MakePage fills its rows from the front, so this order is the order on the page.
    for (auto& [w, v] : byWorld) std::sort(v.begin(), v.end());

    // This table and slots run in parallel: campaign i is stored through slot i. Adding or moving
    // a campaign means changing both, and the loop's bound of 4 as well.
    const CampaignWorlds campaigns[] = {
        {"LevelButtonManagerOrus", {"1", "2", "3", "4"}},
        {"LevelButtonManagerSecretLevels", {"s1", "s2", "s3"}},
        {"LevelButtonManagerCrystal", {"c1", "c2", "c3", "c4"}},
        {"LevelButtonManagerBonus", {"b1"}},
    };
    LevelButtonManagerCls** slots[] = {&screen.LevelButtonManagerOrus, &screen.LevelButtonManagerSecretLevels,
                                       &screen.LevelButtonManagerCrystal, &screen.LevelButtonManagerBonus};
    // The campaigns share one row of panels, so it must be long enough for the one with the most
    // pages: 4, 3, 4 and 1 pages need 4 panels. Starting at 1 leaves one panel even when there are
    // no puzzles.
    std::size_t mostPages = 1;
    std::vector<LevelButtonManagerCls*> managers;
    for (std::size_t i = 0; i < 4; ++i) {
        auto& mo = hx::GameObject::create(campaigns[i].managerName, parent);
        auto& m = mo.addComponent<LevelButtonManagerCls>();
        m.GameManager = &host;  // before the pages: their buttons take it too
        std::size_t pages = 0;
        // A world without puzzles is skipped and later ones move up, so a page's index counts
        // built pages, not entries in worlds. The map's std::less<> lets find take the string_view
        // directly.
        for (std::string_view w : campaigns[i].worlds)
            if (auto it = byWorld.find(w); it != byWorld.end()) {
                MakePage(m, std::string(w), it->second);
                ++pages;
            }
        mostPages = std::max(mostPages, pages);
        m.ThisWorldIsClosed = &MakeClosedOverlay(mo);
        *slots[i] = &m;
        managers.push_back(&m);
    }

    // --- the canvas: the swiper row (pixels) and the controls (scaled with the screen) ---
    hx::ui::Canvas& canvas = MakeCanvas("LevelSelectCanvas", parent, 0, /*pixels=*/true);
    auto& lsc = canvas.gameObject().addComponent<LevelButtonCanvasCls>();
    screen.LevelSelectCanvas = &lsc;
    hx::GameObject& row = Stretched("PageSwiper", canvas.gameObject());
    auto& swiper = row.addComponent<PageSwiperCls>();
    screen.PageSwiper = &swiper;
    hx::GameObject& rowBg = Element("Background", row, {0.5f, 0.5f}, {}, {100.f, 100.f});
    swiper.BackgroundImage = &AddImage(rowBg, "", hx::Color::clear(), false);
    // Panel i carries page i of whichever manager is in use. A campaign with fewer pages leaves
    // the last panels without a page, and its totalPages tells the swiper where to end.
    for (std::size_t i = 0; i < mostPages; ++i) {
        hx::GameObject& panel = Element("Panel" + std::to_string(i), row, {0.5f, 0.5f}, {}, {100.f, 100.f});
        panel.addComponent<PageSwiperPanelCls>();
    }

    // The controls hang under the swiper's canvas, so switching LevelSelectCanvas on or off takes
    // them along.
    hx::ui::Canvas& hud = MakeCanvas("Controls", &canvas.gameObject(), 1);
    hx::GameObject& h = hud.gameObject();
    hx::GameObject& counter = Element("PlantCounter", h, {0.5f, 1.f}, {0.f, -120.f}, {460.f, 130.f});
    AddImage(counter, "Panel", {1.f, 1.f, 1.f, 0.9f}, false);
    hx::GameObject& plantIcon = Element("Icon", counter, {0.f, 0.5f}, {80.f, 0.f}, {90.f, 90.f});
    AddImage(plantIcon, "Plant", hx::Color::white(), false);
    // The saved count is right-aligned at x 22 and the total left-aligned at x 62, each 20 from
    // the slash at 42, so longer numbers grow outwards and never into the slash.
    hx::GameObject& saved = Element("PlantSavedText", counter, {0.5f, 0.5f}, {22.f, 0.f}, {160.f, 100.f}, {1.f, 0.5f});
    lsc.PlantSavedText = &AddText(saved, "0", 64.f, kInk, hx::ui::TextAnchor::MiddleRight);
    hx::GameObject& total =
        Element("PlantSavedTotalText", counter, {0.5f, 0.5f}, {62.f, 0.f}, {170.f, 100.f}, {0.f, 0.5f});
    lsc.PlantSavedTotalText = &AddText(total, "0", 64.f, kDimInk, hx::ui::TextAnchor::MiddleLeft);
    hx::GameObject& slash = Element("Slash", counter, {0.5f, 0.5f}, {42.f, 0.f}, {40.f, 100.f});
    AddText(slash, "/", 64.f, kDimInk);

    // The callback is copied into the closure, since actions ends with this call. If it was not
    // set, a tap does nothing.
    MakeIconButton("BackToMenuScene", h, {0.f, 1.f}, {110.f, -120.f}, 150.f, "Back", [a = actions.BackToMenu] {
        if (a) a();
    });
    MakeIconButton("AchievmentButton", h, {1.f, 1.f}, {-110.f, -120.f}, 150.f, "Achievement",
                   [a = actions.ShowAchievments] {
                       if (a) a();
                   });

    hx::GameObject& buttonsBox = Stretched("PageButtons", h);
    // The reference to the swiper stays valid after this function returns, because the swiper is a
    // component in the tree and not a local object.
    auto& prev = MakeIconButton("Previous", buttonsBox, {0.5f, 0.f}, {-330.f, 170.f}, 160.f,
                                "PreviousButtonEnableSprite", [&swiper] { swiper.PreviousButton(); });
    auto& next = MakeIconButton("Next", buttonsBox, {0.5f, 0.f}, {330.f, 170.f}, 160.f, "NextbuttonEnableSprite",
                                [&swiper] { swiper.NextButton(); });
    hx::GameObject& number = Element("PageNumber", h, {0.5f, 0.f}, {0.f, 170.f}, {300.f, 100.f});
    swiper.LevelPageNumber = &AddText(number, "1", 64.f, kInk);
    swiper.ButtonsContainer = &Rect(buttonsBox);
    swiper.ShowButtons = true;
    swiper.ButtonAlphaWhenNotVanished = 1.f;
    // The results of findChild and getComponent are used unchecked here and below, so
    // MakeIconButton must give each button a child named Icon that carries an Image.
    swiper.Nextbutton_ = next.gameObject().findChild("Icon")->getComponent<hx::ui::Image>();
    swiper.PreviousButton_ = prev.gameObject().findChild("Icon")->getComponent<hx::ui::Image>();
    swiper.NextbuttonEnableSprite = "NextbuttonEnableSprite";
    swiper.NextbuttonDisableSprite = "NextbuttonDisableSprite";
    swiper.PreviousButtonEnableSprite = "PreviousButtonEnableSprite";
    swiper.PreviousButtonDisableSprite = "PreviousButtonDisableSprite";
    swiper.ButtonClickClip = hx::ClipLibrary::get("PageSwipeClip");

    // A tap on a closed puzzle says what opens it, above the page buttons.
    NoteCls& lockedNote = MakeNote("LockedNote", h, {0.5f, 0.f}, {0.f, 330.f}, 940.f);
    screen.LockedNote = &lockedNote;
    // The closures hold references to the note and the host, so both must live as long as the
    // buttons can be tapped.
    for (auto* m : managers)
        for (LevelButtonCls* b : m->gameObject().getComponentsInChildren<LevelButtonCls>(true))
            b->OnLockedTap = [&lockedNote, &host](LevelButtonCls& button) {
                GlobalManager* g = GlobalManager::Instance();
                if (!g || !g->AchievmentsSave) return;
                // The reason is worked out at the tap, so it follows the records of that moment.
                // An empty reason shows no note.
                const std::string why = LockedLevelReason(*g->AchievmentsSave, g->LevelsSaveInfo,
                                                          host.LevelTemplateInfos(), button.LevelNumber);
                if (!why.empty()) lockedNote.Show(why);
            };

    // A manager's Init finds the swiper through LevelSelectCanvas, so the canvas must be set
    // before Init runs.
    for (auto* m : managers) {
        m->LevelSelectCanvas = &lsc;
        m->gameObject().setActive(false);
    }
    return screen;
}

// Switches on the chosen campaign's manager and switches the other three off, so their pages do
// not lie over each other. The result is meant for Show, which needs a manager that exists; it can
// be null.
LevelButtonManagerCls* LevelSelectScreen::SetButtonManager(GlobalManager::Campaign campaign) {
    LevelButtonManagerCls* chosen = nullptr;
    const std::string* picture = nullptr;
    switch (campaign) {
        case GlobalManager::Campaign::Orus:
            chosen = LevelButtonManagerOrus, picture = &OrusBackground;
            break;
        case GlobalManager::Campaign::SecretLevel:
            chosen = LevelButtonManagerSecretLevels, picture = &SecretBackground;
            break;
        case GlobalManager::Campaign::Crystal:
            chosen = LevelButtonManagerCrystal, picture = &CrystalBackground;
            break;
        case GlobalManager::Campaign::Bonus:
            chosen = LevelButtonManagerBonus, picture = &BonusBackground;
            break;
        // An unknown campaign leaves the active manager and the picture as they were. Past this
        // switch, picture is never null.
        default:
            return nullptr;
    }
    for (LevelButtonManagerCls* m :
         {LevelButtonManagerOrus, LevelButtonManagerCrystal, LevelButtonManagerSecretLevels, LevelButtonManagerBonus})
        if (m) m->gameObject().setActive(m == chosen);
    if (LevelSelectBackground)
        if (auto* sr = LevelSelectBackground->getComponent<hx::SpriteRenderer>()) sr->sprite = *picture;
    return chosen;
}

// The order matters here: the camera is placed, straightened and fitted first, and only then are
// the pages positioned, because their places are computed through it.
void LevelSelectScreen::Show(LevelButtonManagerCls& current) {
    hx::Camera* cam = hx::Camera::main();
    if (cam) cam->backgroundColor = {0.f, 0.02352941f, 0.0509f, 1.f};
    if (LevelSelectBackground) LevelSelectBackground->setActive(true);
    if (LevelSelectCanvas) LevelSelectCanvas->gameObject().setActive(true);
    current.gameObject().setActive(true);
    if (cam) {
        cam->transform().setRotationZ(0.f);
        cam->transform().setPosition({0.f, 0.f, -10.f});
        if (auto size = LevelSelectOrthographicSize(UtilityCls::GetScreenAspectRatio())) cam->orthographicSize = *size;
    }
    current.SetLevelSelectPositions();
    // This comes after SetLevelSelectPositions, which has just set totalPages for this campaign;
    // until then the swiper may still hold the last page index of another one.
    if (PageSwiper) PageSwiper->GoToPage(PageSwiper->currentPage);
}

// Only the canvas and the manager are switched off; the background and the camera stay as they
// are. The swiper's currentPage is not reset either, and Show goes back to it.
void LevelSelectScreen::Hide(LevelButtonManagerCls& current) {
    if (LevelSelectCanvas) LevelSelectCanvas->gameObject().setActive(false);
    current.gameObject().setActive(false);
}

}  // namespace hexheal
