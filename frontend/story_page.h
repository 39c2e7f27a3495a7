#pragma once
// A thumbnail of one story page on the menu's story page select screen. It is locked (tinted, with a
// lock symbol) until the page is unlocked; a press on an unlocked thumbnail opens the menu's story
// viewer at that page, one on a locked thumbnail shakes it, sounds the refusal and says which puzzle
// brings the page.

#include <cstdint>

#include "platform/audio.h"
#include "platform/component.h"
#include "platform/math.h"

namespace hx {
class GameObject;
}
namespace hx::ui {
class Image;
}

namespace hexheal {

class MenuSceneCls;
class NoteCls;

class StoryPageCls : public hx::Component {
public:
    MenuSceneCls* MenuManager = nullptr;  // given by the story page select's builder
    std::int32_t PageNumber = 0;
    bool isDisabled = true;
    hx::GameObject* Lock = nullptr;
    hx::ui::Image* image = nullptr;
    hx::Color DisabledColor{0.3f, 0.3f, 0.36f, 1.f};
    NoteCls* LockedNote = nullptr;
    hx::ClipRef RefusedClip;

    void GoFullScreen();

    void onStart() override;
    void update() override;
};

}  // namespace hexheal
