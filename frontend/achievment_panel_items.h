#pragma once
// One achievement on the achievement panel: its picture shows whether it is achieved, and the counting
// achievements carry a progress text beside it. The panel sets IsAchieved and the text every frame.

#include <string>

#include "platform/component.h"

namespace hx::ui {
class Image;
class Text;
}  // namespace hx::ui

namespace hexheal {

class AchievmentPanelItemsCls : public hx::Component {
public:
    std::string Achieved = "icons/Achieved";        // picture when achieved (scene)
    std::string NotAchieved = "icons/NotAchieved";  // picture otherwise (scene)
    bool IsAchieved = false;
    hx::ui::Text* ExtraInfo = nullptr;  // progress text, on the counting items only (scene)
    hx::ui::Image* image = nullptr;     // the item's own picture, taken when the item is created

    void onCreate() override;
    void update() override;
};

}  // namespace hexheal
