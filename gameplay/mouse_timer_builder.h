#pragma once
// The pointer overlay of puzzle authors: two world labels that follow the pointer, drawn above the map.

namespace hexheal {

class GameManagerCls;
class mouseTimerCls;

// Builds the object "MouseTimer" with its overlay and the labels "TextBoxTimer" and "BlockInfo"; the overlay
// asks the controller for the puzzle in play (its start and its map).
mouseTimerCls& buildMouseTimer(GameManagerCls& gm);

}  // namespace hexheal
