/*
 * Moves the text and picture in and draws the ID once, so copies of a message share it.
 */
#include "gameplay/massage_info.h"

#include "platform/random.h"

namespace hexheal {

MassageInfo::MassageInfo(SpriteRef sprite, std::string text, bool showAfterRestart)
    : Text_(std::move(text)),
      Sprite_(std::move(sprite)),
      ShowAfterReStart(showAfterRestart),
      ID(hx::Random::range(1, 100000000)) {}

}  // namespace hexheal
