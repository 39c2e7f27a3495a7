#pragma once
// The message window: shows a queue of messages one at a time, each a picture with a text, and holds the
// game clock still and the wave sounds silent while it is open. Messages handed over while it is open
// wait behind the ones already there. The scene draws MassageImage, TextMassage and Ok_NextImage.

#include <vector>

#include "gameplay/massage_info.h"
#include "platform/component.h"
#include "simulation/shown_text.h"

namespace hexheal {

class GameManagerCls;

class MassageCls : public hx::Component {
public:
    void ShowMassage(const std::vector<MassageInfo>& massageImages_);
    // The window's button: the next message, or close after the last.
    void NextOrCloseMassage();
    // The window stops the clock while it is open (the game clock's MessageWindow pause).
    void onDisable() override;

    bool isOpen() const;

    GameManagerCls* GameManager = nullptr;
    int lastGameState = 2;
    SpriteRef MassageImage;
    ShownText TextMassage;
    SpriteRef Ok_NextImage;
    SpriteRef OkImage = "icons/OkImage";
    SpriteRef NextImage = "icons/NextImage";
    std::vector<MassageInfo> MassageInfos;
    int currentMassage = 0;

private:
    void showCurrent();
};

}  // namespace hexheal
