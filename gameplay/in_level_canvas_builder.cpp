/*
 * Builds the puzzle screen as a tree of interface objects. Pointers to the parts the controller
 * moves, shows or hides go back in the returned struct, while the labels and images the display
 * writes are stored straight into it. Presses travel the other way, through lambdas that hold the
 * controller by reference, so it must outlive the buttons.
 */
#include "gameplay/in_level_canvas_builder.h"

#include "frontend/ui_build.h"
#include "gameplay/game_manager.h"
#include "gameplay/main_scene_hud.h"
#include "platform/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace hexheal {

using namespace ui_build;

namespace {

// Heights of the name label and the button frame in canvas units of the 1080 x 1920 layout.
constexpr float kNameBarHeight = 130.f;
constexpr float kButtonBarHeight = 210.f;

// A counter on the button frame: its icon on the left, the number the display writes (`number`) on the right.
hx::GameObject& counter(hx::GameObject& frame, const char* name, float x, const char* icon, const char* numberName,
                        hx::ui::Text*& number) {
    // The callers put the two boxes at x = -50 and x = 170, 220 units apart; at 200 wide they
    // leave a gap of 20, so a wider box would make them overlap.
    hx::GameObject& box = Element(name, frame, {0.5f, 0.5f}, {x, 0.f}, {200.f, 130.f});
    AddImage(Element("Icon", box, {0.f, 0.5f}, {50.f, 0.f}, {90.f, 90.f}), icon, hx::Color::white(), false);
    number = &AddText(Element(numberName, box, {1.f, 0.5f}, {-55.f, 0.f}, {110.f, 110.f}), "", 72.f, kInk);
    return box;
}

}  // namespace

PuzzleScreenParts buildInLevelCanvas(GameManagerCls& gm, MainSceneHud& hud) {
    PuzzleScreenParts parts;
    hx::ui::Canvas& canvas = MakeCanvas("InLevelCanvas", nullptr, 10);
    hx::GameObject& root = canvas.gameObject();
    parts.canvas = &root;

    hx::GameObject& top = Element("LevelNameFrame", root, {0.5f, 1.f}, {0.f, 0.f}, {0.f, kNameBarHeight}, {0.5f, 1.f});
    // With the anchors on the left and right edges, the width of 0 given above means exactly as
    // wide as the root, so the bar follows the screen's width and only its height is fixed.
    Rect(top).anchorMin = {0.f, 1.f};
    Rect(top).anchorMax = {1.f, 1.f};
    AddImage(top, "", {0.f, 0.f, 0.f, 0.25f}, false);
    hud.LevelName = &AddText(Stretched("LevelName", top, 10.f), "", 66.f, kInk);
    parts.levelNameRect = &Rect(top);

    hx::GameObject& frame = Element("ButtonFrame", root, {0.5f, 0.f}, {0.f, 0.f}, {0.f, kButtonBarHeight}, {0.5f, 0.f});
    Rect(frame).anchorMin = {0.f, 0.f};
    Rect(frame).anchorMax = {1.f, 0.f};
    AddImage(frame, "frames/Panel", {0.05f, 0.09f, 0.11f, 0.92f}, true);  // presses on it never reach the map
    parts.buttonFrame = &Rect(frame);

    parts.menuButton = &MakeIconButton("MenuButton", frame, {0.f, 0.5f}, {110.f, 0.f}, 150.f, "icons/Levels", [&gm] {
                            gm.ToMenu();
                        }).gameObject();
    parts.reset = &MakeIconButton("Reset", frame, {0.f, 0.5f}, {280.f, 0.f}, 150.f, "icons/Restart", [&gm] {
                       gm.ResetButton();
                   }).gameObject();
    parts.hintButton = &MakeIconButton("HintButton", frame, {1.f, 0.5f}, {-110.f, 0.f}, 150.f, "icons/Hint", [&gm] {
                            gm.HintButton_();
                        }).gameObject();
    // The icon is found by name, so this line depends on MakeIconButton calling its picture child
    // "Icon".
    hud.HintButtonIcon = parts.hintButton->findChild("Icon")->getComponent<hx::ui::Image>();

    // The loss, said over the board while the lose sequence runs (the display shows and hides it).
    hx::GameObject& banner = Element("LoseBanner", root, {0.5f, 0.5f}, {0.f, 120.f}, {0.f, 190.f});
    Rect(banner).anchorMin = {0.f, 0.5f};
    Rect(banner).anchorMax = {1.f, 0.5f};
    AddImage(banner, "", kShade, false);
    AddText(Stretched("Text", banner, 10.f), "The rot took the plants", 76.f, kInk);
    banner.setActive(false);
    hud.LoseBanner = &banner;
    hud.Reset = parts.reset->getComponent<hx::ui::Button>();

    counter(frame, "Drops", -50.f, "icons/Drop", "AntiBacteriaRemaining", hud.AntiBacteriaRemaining);
    parts.crystalCounter =
        &counter(frame, "CrystalStuffInCanvas", 170.f, "icons/Crystal", "CrystalRemaining", hud.CrystalRemaining);
    parts.crystalCounter->setActive(false);
    // Hidden last and only at the root: the banner and the crystal counter carry their own
    // inactive flags, so showing the canvas later does not bring them up with it.
    root.setActive(false);
    return parts;
}

}  // namespace hexheal
