#pragma once
// The overlay shown over a level-select page whose world is still closed, moving with that page: what
// the player still needs (plants saved, or completed achievements for the secret worlds) as a count and
// in words, or, on the first crystal page, an explanation.

#include "platform/component.h"

namespace hx {
class GameObject;
class TextLabel;
}  // namespace hx

namespace hexheal {

class LevelButtonThisWorldIsclosedCls : public hx::Component {
public:
    hx::TextLabel* PlantText = nullptr;        // plants saved "/" plants needed
    hx::TextLabel* AchievementText = nullptr;  // achievements completed "/" needed
    hx::GameObject* AchievementIcon = nullptr;
    hx::GameObject* CrystalC1 = nullptr;
    hx::GameObject* PlantIcon = nullptr;
    hx::TextLabel* ReasonText = nullptr;  // "Save 12 more plants to open"

    void ShowPlant() { SetPlant(true); }
    void HidePlant() { SetPlant(false); }
    void ShowAchievement() { SetAchievement(true); }
    void HideAchievement() { SetAchievement(false); }

private:
    void SetPlant(bool shown);
    void SetAchievement(bool shown);
};

}  // namespace hexheal
