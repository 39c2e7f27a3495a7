#pragma once
// A button: a press that is released over the element calls onClick (or, with Trigger::Press, the press
// itself does). While pressed, the element's image is drawn darker; a button that is not interactable is
// drawn faded and ignores the pointer.

#include <functional>

#include "platform/component.h"
#include "platform/math.h"

namespace hx::ui {

class Graphic;

class Button : public Component {
public:
    enum class Trigger { Release, Press };

    std::function<void()> onClick;
    bool interactable = true;
    Trigger trigger = Trigger::Release;
    Color normalTint = Color::white();
    Color pressedTint{0.78f, 0.78f, 0.78f, 1.f};
    Color disabledTint{0.7f, 0.7f, 0.7f, 0.5f};
    // The drawn part that shows the button's state; the Graphic on the same object when null.
    Graphic* targetGraphic = nullptr;

    bool pressed() const { return pressed_; }
    // Runs onClick as if the player had clicked (interactable or not is the caller's business).
    void click();

    void onPointerDown(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;
    void onPointerCancel(const PointerEvent& e) override;
    void onPointerExit(const PointerEvent& e) override;
    void lateUpdate() override;

private:
    Graphic* target() const;
    bool pressed_ = false;
};

}  // namespace hx::ui
