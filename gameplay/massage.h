#pragma once
// The message window: shows a queue of messages one at a time and holds the game clock still while it is
// open. This is the part the puzzle needs (start messages, button, clock); its art comes later.

#include <vector>

#include "gameplay/massage_info.h"
#include "platform/component.h"
#include "simulation/text_label.h"

namespace hexheal {

class GameManagerCls;

class MassageCls : public hx::Component {
public:
    MassageCls();

    void ShowMassage(const std::vector<MassageInfo>& massageImages_);
    // The window's button: the next message, or close after the last.
    void NextOrCloseMassage();
    // While open, the clock stands still whatever else set the time scale in this frame.
    void lateUpdate() override;

    bool isOpen() const;

    GameManagerCls* GameManager = nullptr;
    int lastGameState = 2;
    SpriteRef MassageImage;
    TextLabel TextMassage;
    SpriteRef Ok_NextImage;
    SpriteRef OkImage = "button-ok";
    SpriteRef NextImage = "button-next";
    std::vector<MassageInfo> MassageInfos;
    int currentMassage = 0;
    float lastTimeScale = 1.f;

private:
    void showCurrent();
};

}  // namespace hexheal
