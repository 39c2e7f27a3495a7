#pragma once
// The pointer overlay of puzzle authors: two world labels that follow the pointer, drawn above the map.

namespace hexheal {

class GameManagerCls;
class mouseTimerCls;

// Builds the object "MouseTimer" with its overlay and the labels "TextBoxTimer" and "BlockInfo", and
// hands the overlay to the controller (which restarts its timer with every puzzle).
mouseTimerCls& buildMouseTimer(GameManagerCls& gm);

}  // namespace hexheal
