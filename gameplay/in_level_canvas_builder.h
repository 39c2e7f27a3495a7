#pragma once
// The puzzle screen's interface: the puzzle's name above the map and the button frame below it, with the
// level-select, restart and hint buttons and the drop and crystal counters.

namespace hexheal {

class GameManagerCls;
class MainSceneHud;

// Builds the canvas "InLevelCanvas" (inactive; the controller shows it when a puzzle starts), binds its
// buttons to the controller, hands the controller the objects it shows, hides and measures (the canvas,
// the name bar, the button frame, the buttons, the crystal counter) and the display the labels it fills.
void buildInLevelCanvas(GameManagerCls& gm, MainSceneHud& hud);

}  // namespace hexheal
