#pragma once
// A debug overlay that follows the pointer: seconds since the puzzle started, and the tile under the
// pointer with its cell. Authors switch it on while building puzzles (hexheal --debug-overlay).

#include <string>

#include "platform/component.h"

namespace hx {
class TextLabel;
}

namespace hexheal {

class GameManagerCls;

class mouseTimerCls : public hx::Component {
public:
    hx::TextLabel* TextBoxTimer = nullptr;
    hx::TextLabel* BlockInfo = nullptr;
    GameManagerCls* GameManager = nullptr;  // given by the overlay's builder
    float StartTime = 0.f;                  // game clock when the puzzle in play (or the last one) started

    void update() override;

    // Seconds with one decimal place and group separators: 1234.56 -> "1,234.6".
    static std::string formatSeconds(float seconds);
};

}  // namespace hexheal
