#pragma once
// A plain level-select screen: one button per puzzle, grouped by world, that starts the puzzle when it is
// open. The main scene uses it when no level-select pages are given to the scene controller.

#include <vector>

#include "gameplay/game_manager.h"
#include "platform/component.h"

namespace hx::ui {
class Button;
class Image;
class Text;
}  // namespace hx::ui

namespace hexheal {

class LevelListCls : public hx::Component {
public:
    // The operations the scene controller drives.
    LevelButtonManager manager();

    void Init();
    void UpdateLevelsInfo();
    // A tap on the button of puzzle `number`.
    void Tap(int number);
    // Whether puzzle `number` can be started from here (its record is open, or it opens an opened world).
    bool isOpen(int number) const;

    GameManagerCls* GameManager = nullptr;
    hx::GameObject* Pages = nullptr;  // where the buttons go

    struct Entry {
        int number = 0;
        hx::ui::Button* button = nullptr;
        hx::ui::Image* image = nullptr;
        hx::ui::Text* text = nullptr;
        hx::ui::Image* plants = nullptr;
    };
    std::vector<Entry> Buttons;
};

// Builds the screen's canvas (hidden until the controller shows it).
LevelListCls& buildLevelList(GameManagerCls& gm);

}  // namespace hexheal
