#pragma once
// The message window's interface: a shade over everything (so nothing below takes a press), the picture,
// the text and the button that shows the next message or closes the window.

namespace hexheal {

class GameManagerCls;
class MainSceneHud;
class MassageCls;

// Builds the canvas "MassageWindow" (inactive) with its MassageCls, and links the window both ways: the
// window to the controller, the controller and the display to the window, the display to the picture,
// the text and the button's icon it draws.
MassageCls& buildMassageWindow(GameManagerCls& gm, MainSceneHud& hud);

}  // namespace hexheal
