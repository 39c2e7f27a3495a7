/*
 * Switches an icon and its count label on or off together, hiding the label through its game
 * object and skipping a part whose pointer is null.
 */
#include "frontend/level_button_this_world_isclosed.h"

#include "platform/game_object.h"
#include "platform/text_label.h"

namespace hexheal {

void LevelButtonThisWorldIsclosedCls::SetPlant(bool shown) {
    if (PlantIcon) PlantIcon->setActive(shown);
    if (PlantText) PlantText->gameObject().setActive(shown);
}

void LevelButtonThisWorldIsclosedCls::SetAchievement(bool shown) {
    if (AchievementIcon) AchievementIcon->setActive(shown);
    if (AchievementText) AchievementText->gameObject().setActive(shown);
}

}  // namespace hexheal
