#pragma once
// The hints' part of the main scene: the hint manager, and the hint window it opens (the hints left, a
// button that spends one and a button that closes the window).

namespace hx {
class GameObject;
}

namespace hexheal {

class GameManagerCls;
class HintManagerCls;
class MainSceneHud;

// Builds the object "HintManager" with its manager (given the controller) and hint marker.
HintManagerCls& buildHints(GameManagerCls& gm);

// Builds the canvas "CanvasHint" (inactive), binds its buttons to the manager, and hands the window to the
// manager, and the count text, the use button's picture and the manager to the display.
hx::GameObject& buildHintWindow(HintManagerCls& hints, MainSceneHud& hud);

}  // namespace hexheal
