/*
 * Swaps the item's sprite every frame from IsAchieved; the image is fetched once at creation and
 * may be absent.
 */
#include "frontend/achievment_panel_items.h"

#include "platform/game_object.h"
#include "platform/ui/image.h"

namespace hexheal {

void AchievmentPanelItemsCls::onCreate() { image = gameObject().getComponent<hx::ui::Image>(); }

void AchievmentPanelItemsCls::update() {
    if (image) image->sprite = IsAchieved ? Achieved : NotAchieved;
}

}  // namespace hexheal
