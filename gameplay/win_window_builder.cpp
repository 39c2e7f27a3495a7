/*
 * Assembles the win window as a tree: the root carries the WonCls, the frame hangs from the root,
 * and the title, icons and buttons hang from the frame. Positions and sizes below the frame are
 * therefore in the frame's own units, and scaling the frame alone resizes the whole window. WonCls
 * gets pointers to the parts it lights or resizes, while the buttons reach the controller
 * directly.
 */
#include "gameplay/win_window_builder.h"

#include <string>

#include "gameplay/effect_templates.h"
#include "gameplay/game_manager.h"
#include "gameplay/won.h"
#include "platform/collider.h"
#include "platform/game_object.h"
#include "platform/math.h"
#include "platform/sprite_renderer.h"
#include "platform/text_label.h"

namespace hexheal {

namespace {

using hx::Vec2;

// The position is relative to the parent, at the parent's own depth; a caller that needs another
// depth sets the position again afterwards.
hx::SpriteRenderer& worldSprite(hx::GameObject& parent, const std::string& name, const std::string& sprite, Vec2 pos,
                                Vec2 size, int order) {
    hx::GameObject& o = hx::GameObject::create(name, &parent);
    o.transform().setLocalPosition({pos.x, pos.y, 0.f});
    auto& s = o.addComponent<hx::SpriteRenderer>();
    s.sprite = sprite;
    s.size = size;
    s.sortingOrder = order;
    return s;
}

}  // namespace

WonCls& buildWinWindow(GameManagerCls& gm) {
    hx::GameObject& root = hx::GameObject::create("YouWon");
    auto& won = root.addComponent<WonCls>();
    won.GameManager = &gm;
    won.YouWonEffect = effect_templates::YouWonEffect();
    won.YouWonPerfectEffect = effect_templates::YouWonPerfectEffect();
    won.YouWonHiddenBlockEffect = effect_templates::YouWonHiddenBlockEffect();
    hx::SpriteRenderer& frame = worldSprite(root, "Frame", "frames/YouWonFrame", {0.f, 0.f}, {5.f, 6.25f}, 100);
    won.Frame = &frame;
    hx::GameObject& f = frame.gameObject();
    // The frame takes the presses that miss its buttons, so nothing beneath the window receives them.
    f.addComponent<hx::BoxCollider2D>().size = frame.size;
    auto& title = hx::GameObject::create("Title", &f).addComponent<hx::TextLabel>();
    title.transform().setLocalPosition({0.f, 2.35f, 0.f});
    title.text = "Puzzle healed!";
    title.characterSize = 0.42f;
    title.sortingOrder = 105;
    won.Plant1 = &worldSprite(f, "Plant1", "icons/Plant", {-1.45f, 0.85f}, {1.2f, 1.2f}, 101);
    won.Plant2 = &worldSprite(f, "Plant2", "icons/Plant", {0.f, 1.15f}, {1.35f, 1.35f}, 101);
    won.Plant3 = &worldSprite(f, "Plant3", "icons/Plant", {1.45f, 0.85f}, {1.2f, 1.2f}, 101);
    won.Perfect = &worldSprite(f, "Perfect", "icons/Perfect", {0.f, -0.55f}, {1.5f, 1.5f}, 101);
    won.HiddenBlock = &worldSprite(f, "HiddenBlock", "icons/HiddenBlock", {1.7f, -0.55f}, {0.7f, 0.7f}, 101);
    // The returned object is the round back, which also holds the collider, so the component that
    // handles presses must be added to it and not to the icon. The icon takes 0.6 of the back's
    // size: a button of 1.15 gets an icon of 0.69.
    auto button = [&](const char* name, const char* icon, float x, float size) -> hx::GameObject& {
        hx::SpriteRenderer& back = worldSprite(f, name, "frames/ButtonRound", {x, -2.05f}, {size, size}, 102);
        back.transform().setLocalPosition({x, -2.05f, -0.1f});  // in front of the frame's own collider
        worldSprite(back.gameObject(), "Icon", icon, {0.f, 0.f}, {size * 0.6f, size * 0.6f}, 103);
        back.gameObject().addComponent<hx::BoxCollider2D>().size = {size, size};
        return back.gameObject();
    };
    // This square spans x from -1.675 to -0.525 and PlayAgain mirrors it, which leaves a gap 1.05
    // wide for the Next button's -0.5 to 0.5. Changing any of these sizes or positions means
    // checking that gap again.
    button("Continue", "icons/Levels", -1.1f, 1.15f).addComponent<WonContinueButtonCls>().GameManager = &gm;
    button("PlayAgain", "icons/Restart", 1.1f, 1.15f).addComponent<WonPlayAgainButtonCls>().GameManager = &gm;
    // Between the two, a little smaller, so that its square touches neither of theirs.
    hx::GameObject& next = button("Next", "icons/NextImage", 0.f, 1.f);
    next.addComponent<WonNextButtonCls>().GameManager = &gm;
    won.NextButton = &next;
    root.setActive(false);
    return won;
}

}  // namespace hexheal
