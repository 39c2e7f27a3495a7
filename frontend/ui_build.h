#pragma once
// Small helpers for the scene builders of the front end: interface elements made in one call.
// Positions and sizes are canvas units (the 1080 x 1920 reference layout, or pixels in a pixel canvas).

#include <functional>
#include <string>

#include "platform/math.h"
#include "platform/ui/text.h"

namespace hx {
class GameObject;
}
namespace hx::ui {
class Button;
class Canvas;
class Image;
class RectTransform;
class Slider;
}  // namespace hx::ui

namespace hexheal::ui_build {

// A canvas on a new object: scaled with the screen from the phone reference size, or (pixels = true)
// one unit per screen pixel.
hx::ui::Canvas& MakeCanvas(const std::string& name, hx::GameObject* parent, int sortingOrder, bool pixels = false);

// An element pinned at `anchor` of its parent, its pivot `pivot` at `pos` from there.
hx::GameObject& Element(const std::string& name, hx::GameObject& parent, hx::Vec2 anchor, hx::Vec2 pos, hx::Vec2 size,
                        hx::Vec2 pivot = {0.5f, 0.5f});
// An element stretched over its parent, inset by `margin`.
hx::GameObject& Stretched(const std::string& name, hx::GameObject& parent, float margin = 0.f);

hx::ui::RectTransform& Rect(hx::GameObject& o);
// A picture (nine-sliced when the manifest gives insets), or a flat colour with an empty sprite.
hx::ui::Image& AddImage(hx::GameObject& o, const std::string& sprite, hx::Color color = hx::Color::white(),
                        bool raycastTarget = true);
hx::ui::Text& AddText(hx::GameObject& o, const std::string& text, float fontSize, hx::Color color = hx::Color::white(),
                      hx::ui::TextAnchor alignment = hx::ui::TextAnchor::MiddleCenter);

// A button: a framed picture with an optional label (and an optional icon on its left).
hx::ui::Button& MakeButton(const std::string& name, hx::GameObject& parent, hx::Vec2 anchor, hx::Vec2 pos,
                           hx::Vec2 size, const std::string& frame, const std::string& label,
                           std::function<void()> onClick, const std::string& icon = {}, float fontSize = 64.f);
// A round icon button without a label.
hx::ui::Button& MakeIconButton(const std::string& name, hx::GameObject& parent, hx::Vec2 anchor, hx::Vec2 pos,
                               float size, const std::string& icon, std::function<void()> onClick);

// A horizontal slider with track, fill and knob.
hx::ui::Slider& MakeSlider(const std::string& name, hx::GameObject& parent, hx::Vec2 anchor, hx::Vec2 pos,
                           hx::Vec2 size);

// Colours the front end's windows share.
inline constexpr hx::Color kInk = hx::Color::rgb(0xf4f1e6);
inline constexpr hx::Color kDimInk = hx::Color::rgb(0xb9c2c9);
inline constexpr hx::Color kShade{0.02f, 0.05f, 0.07f, 0.72f};
// Labels on the bright button frames (light ink would not stand out from them).
inline constexpr hx::Color kButtonInk = hx::Color::rgb(0x0d1a1f);

}  // namespace hexheal::ui_build
