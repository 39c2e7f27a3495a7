/*
 * Creates the overlay object with its component and two text labels, and hands the component the
 * pointers it writes through.
 */
#include "gameplay/mouse_timer_builder.h"

#include "gameplay/game_manager.h"
#include "gameplay/mouse_timer.h"
#include "platform/game_object.h"
#include "platform/text_label.h"

namespace hexheal {

mouseTimerCls& buildMouseTimer(GameManagerCls& gm) {
    auto& overlay = hx::GameObject::create("MouseTimer");
    auto& timer = overlay.addComponent<mouseTimerCls>();
    timer.GameManager = &gm;
    // Labels are children with fixed offsets, so moving the overlay moves both; the timer sits 0.4
    // above the tile text.
    auto label = [&overlay](const char* name, float dy) -> hx::TextLabel& {
        auto& o = hx::GameObject::create(name, &overlay);
        o.transform().setLocalPosition({0.f, dy, -1.f});
        auto& t = o.addComponent<hx::TextLabel>();
        t.characterSize = 0.35f;
        t.sortingOrder = 100;
        return t;
    };
    timer.TextBoxTimer = &label("TextBoxTimer", 0.9f);
    timer.BlockInfo = &label("BlockInfo", 0.5f);
    return timer;
}

}  // namespace hexheal
