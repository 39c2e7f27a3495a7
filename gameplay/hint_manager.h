#pragma once
// Hints: the player spends one of the save's hints to enable hints for a puzzle for good; from then on the
// hint button replays the puzzle as a hint run, which pauses at each hint's time and marks its block. The
// hint manager owns the hint window (use / close) and keeps the looks of the buttons and the count text.

#include <memory>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/object_template.h"
#include "simulation/shown_text.h"
#include "simulation/sprite_ref.h"

namespace hexheal {

class GameManagerCls;
class HintInfoCls;

class HintManagerCls : public hx::Component {
public:
    void onStart() override;
    void update() override;

    void ShowHintWindow(const std::vector<std::shared_ptr<HintInfoCls>>& hintInfos);
    void Use1Hint();
    void CancelHintWindow();
    void showHints();

    bool windowShowing() const;

    GameManagerCls* GameManager = nullptr;  // authored
    hx::ObjectTemplate HintLocatorTemplate;
    hx::GameObject* HintWindow = nullptr;            // authored
    SpriteRef HintButtonInLevelOn = "icons/HintOn";  // the lit bulb of a hint run
    SpriteRef HintButtonInLevelOff = "icons/Hint";
    SpriteRef hintbuttonImage;  // what the puzzle screen's hint button shows
    ShownText HintsRemaining;
    SpriteRef UseHintButton;  // what the window's use button shows
    SpriteRef UseHintButtonOn = "frames/ButtonWarm";
    SpriteRef UseHintButtonOff = "frames/ButtonDisabled";

private:
    bool holdsClock_ = false;  // the window's pause is on the game clock
};

}  // namespace hexheal
