#pragma once
// The message window's interface: a shade over everything (so nothing below takes a press), the picture,
// the text and the button that shows the next message or closes the window.

namespace hexheal {

class GameManagerCls;
class MainSceneHud;
class MassageCls;

// Builds the canvas "MassageWindow" (inactive) with its MassageCls, given the controller, and hands the
// display the window, its picture, its text and the button's icon it draws.
MassageCls& buildMassageWindow(GameManagerCls& gm, MainSceneHud& hud);

}  // namespace hexheal
