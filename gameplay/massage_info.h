#pragma once
// One message to the player: a picture and a text, shown through the message window.

#include <string>

#include "simulation/sprite_ref.h"

namespace hexheal {

class MassageInfo {
public:
    // Draws a random ID from 1 to 99,999,999, by which start messages are suppressed after a restart.
    MassageInfo(SpriteRef sprite, std::string text, bool showAfterRestart = true);

    std::string Text_;
    SpriteRef Sprite_;
    bool ShowAfterReStart = true;
    int ID = 0;
};

}  // namespace hexheal
