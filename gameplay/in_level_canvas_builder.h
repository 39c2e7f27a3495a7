#pragma once
// The puzzle screen's interface: the puzzle's name above the map and the button frame below it, with the
// level-select, restart and hint buttons and the drop and crystal counters.

namespace hx {
class GameObject;
namespace ui {
class RectTransform;
}
}  // namespace hx

namespace hexheal {

class GameManagerCls;
class MainSceneHud;

// What the controller shows, hides and measures of the puzzle screen.
struct PuzzleScreenParts {
    hx::GameObject* canvas = nullptr;  // "InLevelCanvas"
    hx::ui::RectTransform* levelNameRect = nullptr;
    hx::ui::RectTransform* buttonFrame = nullptr;
    hx::GameObject* menuButton = nullptr;
    hx::GameObject* reset = nullptr;
    hx::GameObject* hintButton = nullptr;
    hx::GameObject* crystalCounter = nullptr;  // "CrystalStuffInCanvas"
};

// Builds the canvas "InLevelCanvas" (inactive; the controller shows it when a puzzle starts), binds its
// buttons to the controller and hands the display the labels it fills.
PuzzleScreenParts buildInLevelCanvas(GameManagerCls& gm, MainSceneHud& hud);

}  // namespace hexheal
