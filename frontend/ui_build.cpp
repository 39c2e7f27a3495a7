/*
 * Assembles interface elements from game objects and components, so that a scene builder gets a
 * finished piece from one call. Element and Stretched create an object with its rectangle,
 * AddImage and AddText put the visible part on it, and the button and slider makers combine these
 * into small trees of children. No state is kept between calls; callers adjust a piece further
 * through the reference they get back.
 */
#include "frontend/ui_build.h"

#include "platform/content_manifest.h"
#include "platform/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"

namespace hexheal::ui_build {

hx::ui::Canvas& MakeCanvas(const std::string& name, hx::GameObject* parent, int sortingOrder, bool pixels) {
    hx::GameObject& o = hx::GameObject::create(name, parent);
    o.addComponent<hx::ui::RectTransform>();
    auto& c = o.addComponent<hx::ui::Canvas>();
    c.sortingOrder = sortingOrder;
    if (pixels) {
        c.scaleMode = hx::ui::Canvas::ScaleMode::ConstantPixelSize;
        c.constantScaleFactor = 1.f;
    } else {
        c.scaleMode = hx::ui::Canvas::ScaleMode::ScaleWithScreenSize;
        // Halfway between following the screen's width and following its height.
        c.matchWidthOrHeight = 0.5f;
    }
    return c;
}

hx::GameObject& Element(const std::string& name, hx::GameObject& parent, hx::Vec2 anchor, hx::Vec2 pos, hx::Vec2 size,
                        hx::Vec2 pivot) {
    hx::GameObject& o = hx::GameObject::create(name, &parent);
    o.addComponent<hx::ui::RectTransform>().place(anchor, pos, size, pivot);
    return o;
}

hx::GameObject& Stretched(const std::string& name, hx::GameObject& parent, float margin) {
    hx::GameObject& o = hx::GameObject::create(name, &parent);
    o.addComponent<hx::ui::RectTransform>().stretch(margin);
    return o;
}

// The object must already have a RectTransform, as those from MakeCanvas, Element and Stretched
// do; the result is dereferenced without a check.
hx::ui::RectTransform& Rect(hx::GameObject& o) { return *o.getComponent<hx::ui::RectTransform>(); }

hx::ui::Image& AddImage(hx::GameObject& o, const std::string& sprite, hx::Color color, bool raycastTarget) {
    auto& img = o.addComponent<hx::ui::Image>();
    img.sprite = sprite;
    img.color = color;
    img.raycastTarget = raycastTarget;
    // Slicing is decided by the manifest, not the caller. A name the manifest doesn't know, or a
    // sprite without insets, keeps the image's default type.
    if (const hx::SpriteInfo* info = hx::ContentManifest::shared().sprite(sprite); info && info->sliced())
        img.type = hx::ui::Image::Type::Sliced;
    return img;
}

hx::ui::Text& AddText(hx::GameObject& o, const std::string& text, float fontSize, hx::Color color,
                      hx::ui::TextAnchor alignment) {
    auto& t = o.addComponent<hx::ui::Text>();
    t.text = text;
    t.fontSize = fontSize;
    t.color = color;
    t.alignment = alignment;
    return t;
}

hx::ui::Button& MakeButton(const std::string& name, hx::GameObject& parent, hx::Vec2 anchor, hx::Vec2 pos,
                           hx::Vec2 size, const std::string& frame, const std::string& label,
                           std::function<void()> onClick, const std::string& icon, float fontSize) {
    hx::GameObject& o = Element(name, parent, anchor, pos, size);
    // The frame sits on the button's own object and keeps the default raycastTarget of true, so it
    // takes the presses. The icon is added with false and doesn't intercept them.
    AddImage(o, frame);
    auto& b = o.addComponent<hx::ui::Button>();
    b.onClick = std::move(onClick);
    float textLeft = 0.f;
    if (!icon.empty()) {
        // The icon scales with the button's height: at height 100 it is 62 on a side, its centre
        // 55 from the left edge, and the label gives up 60 on the left.
        float s = size.y * 0.62f;
        hx::GameObject& ic = Element("Icon", o, {0.f, 0.5f}, {size.y * 0.55f, 0.f}, {s, s});
        AddImage(ic, icon, hx::Color::white(), false);
        textLeft = size.y * 0.6f;
    }
    if (!label.empty()) {
        hx::GameObject& t = Stretched("Label", o);
        // The label is narrowed by the icon's share plus 40, and shifted by half that share so
        // that 20 remains free at the right. On a 400 x 100 button with an icon it is 300 wide and
        // runs from 80 to 380; without an icon it runs from 20 to 380.
        Rect(t).anchoredPosition = {textLeft * 0.5f, 0.f};
        Rect(t).sizeDelta = {-textLeft - 40.f, 0.f};
        AddText(t, label, fontSize, kButtonInk);
    }
    return b;
}

hx::ui::Button& MakeIconButton(const std::string& name, hx::GameObject& parent, hx::Vec2 anchor, hx::Vec2 pos,
                               float size, const std::string& icon, std::function<void()> onClick) {
    hx::GameObject& o = Element(name, parent, anchor, pos, {size, size});
    AddImage(o, "ButtonRound");
    auto& b = o.addComponent<hx::ui::Button>();
    b.onClick = std::move(onClick);
    // The inset leaves 64% of the size for the icon: 18 on each side of a button of size 100.
    hx::GameObject& ic = Stretched("Icon", o, size * 0.18f);
    AddImage(ic, icon, hx::Color::white(), false);
    return b;
}

hx::ui::Slider& MakeSlider(const std::string& name, hx::GameObject& parent, hx::Vec2 anchor, hx::Vec2 pos,
                           hx::Vec2 size) {
    hx::GameObject& o = Element(name, parent, anchor, pos, size);
    AddImage(o, "SliderTrack");
    auto& s = o.addComponent<hx::ui::Slider>();
    hx::GameObject& fill = Stretched("Fill", o);
    AddImage(fill, "SliderFill", hx::Color::white(), false);
    s.fillRect = &Rect(fill);
    s.fillRect->sizeDelta = {0.f, 0.f};
    hx::GameObject& handle = Stretched("Handle", o);
    AddImage(handle, "SliderKnob", hx::Color::white(), false);
    s.handleRect = &Rect(handle);
    // These amounts are added to the area between the anchors. When the anchors meet at one x and
    // still span the height, a slider 40 high gets a knob 68 wide and 40 + 28 = 68 high, which is
    // square.
    s.handleRect->sizeDelta = {size.y * 1.7f, size.y * 0.7f};
    return s;
}

}  // namespace hexheal::ui_build
