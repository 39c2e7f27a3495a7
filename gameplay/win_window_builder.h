#pragma once
// The win window's objects: the frame with its title, the three plant icons, the perfect and hidden-block
// icons, and the continue and play-again buttons. It lives in the world over the puzzle; its frame is
// fitted to the screen every frame.

namespace hexheal {

class GameManagerCls;
class WonCls;

// Builds the object "YouWon" (inactive) with its WonCls and burst templates; the window and its buttons
// are given the controller.
WonCls& buildWinWindow(GameManagerCls& gm);

}  // namespace hexheal
