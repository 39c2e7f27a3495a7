#pragma once
// Shows the game's own labels and pictures on the interface: the rules keep their state in plain text
// labels and picture names (the lose rule reads the drop counter back), and after every frame's steps
// this copies what changed to the interface elements that draw them.

#include "platform/component.h"

namespace hx {
class GameObject;
}
namespace hx::ui {
class Button;
class Image;
class Text;
}  // namespace hx::ui

namespace hexheal {

class GameManagerCls;
class HintManagerCls;
class MassageCls;

class MainSceneHud : public hx::Component {
public:
    MainSceneHud();
    void lateUpdate() override;

    GameManagerCls* GameManager = nullptr;
    MassageCls* MassageWindow = nullptr;
    HintManagerCls* Hints = nullptr;

    hx::ui::Text* LevelName = nullptr;
    hx::ui::Text* AntiBacteriaRemaining = nullptr;
    hx::ui::Text* CrystalRemaining = nullptr;
    hx::ui::Text* TextMassage = nullptr;
    hx::ui::Image* MassageImage = nullptr;
    hx::ui::Image* Ok_NextImage = nullptr;
    hx::ui::Text* HintsRemaining = nullptr;
    hx::ui::Image* UseHintButton = nullptr;
    hx::ui::Image* HintButtonIcon = nullptr;
    hx::ui::Text* HiddenBlockText = nullptr;  // on the achievement panel
    hx::GameObject* LoseBanner = nullptr;     // shown while the lose sequence runs
    hx::ui::Button* Reset = nullptr;          // faded while the lose sequence runs (it restarts the puzzle itself)
};

}  // namespace hexheal
