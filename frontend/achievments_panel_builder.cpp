/*
 * Builds the achievement panel's object tree in code and carries out its opening and closing.
 * buildAchievmentsPanel makes the canvas, adds the panel component and fills that component's
 * pointers with the labels, markers and rows it creates, which the component's refresh then writes
 * to. The returned screen holds plain pointers to these objects together with the caller's
 * actions. ShowAchievments and CloseAchievments use them to swap the canvas with the level-select
 * objects.
 */
#include <string>

#include "frontend/achievment_panel_items.h"
#include "frontend/achievments_panel.h"
#include "frontend/ui_build.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "progression/achievment_manager.h"
#include "progression/achievment_rules.h"

namespace hexheal {

using namespace ui_build;

namespace {

// Row i starts kFirstRowTop + i * (kRowHeight + kRowGap) below the top edge: row 0 at 400 and row
// 11 at 400 + 11 * 108 = 1588. The hidden-block row follows at 400 + 12 * 108 + 14 = 1710, so
// changing a value here moves everything below it.
constexpr float kRowHeight = 100.f;
constexpr float kRowGap = 8.f;
constexpr float kFirstRowTop = 400.f;  // below the header, from the panel's top edge
constexpr float kSide = 44.f;          // rows keep this far from the panel's sides
// A marker whose world of secret puzzles is still closed.
constexpr hx::Color kMarkerClosed{0.42f, 0.46f, 0.5f, 0.85f};

// The explanations of the first opening ever.
const MassageRequest kFirstTimeMassages[] = {
    {"AchievementAchievevedMassageSprite",
     "Here are your achievements. The number at the top counts the ones you have completed.", true},
    {"AchievementAchievevedMassageSprite", "Your 4th, 8th and 12th achievement each unlock a page of secret puzzles.",
     true},
    {"AchievementAchievevedMassageSprite", "Some puzzles hide a block. Uncover it and win the puzzle to count it here.",
     true},
};

// The lookup compares the member pointer itself, so kAchievmentRows need not be in the same order
// as kItemFlags. A flag without a row there gives an empty title.
const char* AchievmentText(bool AchievmentSaveCls::*flag) {
    for (const AchievmentRow& row : kAchievmentRows)
        if (row.flag == flag) return row.massage;
    return "";
}

// A row across the panel, `top` units below the panel's top edge.
hx::GameObject& Row(const std::string& name, hx::GameObject& panel, float top) {
    hx::GameObject& row = Element(name, panel, {0.5f, 1.f}, {0.f, -top}, {0.f, kRowHeight}, {0.5f, 1.f});
    // With the anchors on both side edges, the width in sizeDelta is relative to the panel's: -2 *
    // 44 = -88 leaves 44 units free on each side at whatever width the panel has.
    Rect(row).anchorMin = {0.f, 1.f};
    Rect(row).anchorMax = {1.f, 1.f};
    Rect(row).sizeDelta = {-2.f * kSide, kRowHeight};
    AddImage(row, "frames/Panel", {1.f, 1.f, 1.f, 0.55f}, false);
    return row;
}

// Text filling the row between `left` and `right` units from its edges.
hx::ui::Text& RowText(hx::GameObject& row, const std::string& name, float left, float right, const std::string& text,
                      float fontSize, hx::Color color, hx::ui::TextAnchor alignment) {
    hx::GameObject& o = Stretched(name, row);
    // The width shrinks by both margins and the centre shifts by half their difference. Margins of
    // 122 and 24 make the text 146 units narrower than the row and move it 49 to the right.
    Rect(o).sizeDelta = {-(left + right), -12.f};
    Rect(o).anchoredPosition = {(left - right) * 0.5f, 0.f};
    return AddText(o, text, fontSize, color, alignment);
}

// `counting` decides both the label and the room for it: the title stops 250 units before the
// row's right edge for a counting item and 24 units before it otherwise. The returned component
// sits on the icon object, not on the row.
AchievmentPanelItemsCls& MakeItem(hx::GameObject& panel, int index, bool AchievmentSaveCls::*flag, bool counting) {
    hx::GameObject& row = Row("Row" + std::to_string(index + 1), panel, kFirstRowTop + index * (kRowHeight + kRowGap));
    hx::GameObject& icon = Element("Item", row, {0.f, 0.5f}, {62.f, 0.f}, {80.f, 80.f});
    AddImage(icon, "icons/NotAchieved", hx::Color::white(), false);
    auto& item = icon.addComponent<AchievmentPanelItemsCls>();
    const float right = counting ? 250.f : 24.f;
    RowText(row, "Title", 122.f, right, AchievmentText(flag), 38.f, kInk, hx::ui::TextAnchor::MiddleLeft);
    if (counting)
        item.ExtraInfo = &RowText(row, "ExtraInfo", 0.f, 0.f, "", 42.f, kDimInk, hx::ui::TextAnchor::MiddleRight);
    // RowText made the label as wide as the row. This narrows it to a 230-unit column fixed to the
    // right edge, ending 24 units inside it, so the progress texts of all rows line up.
    if (item.ExtraInfo) {
        auto& r = *item.ExtraInfo->rectTransform();
        r.anchorMin = {1.f, 0.f};
        r.anchorMax = {1.f, 1.f};
        r.pivot = {1.f, 0.5f};
        r.anchoredPosition = {-24.f, 0.f};
        r.sizeDelta = {230.f, -12.f};
    }
    return item;
}

}  // namespace

// The manager is kept by address in both the screen and the panel, so it must outlive them. The
// back button gets its own copy of the screen, so changes the caller later makes to the returned
// one do not reach it.
AchievmentsPanelScreen buildAchievmentsPanel(hx::GameObject* parent, AchievmentManagerCls& manager,
                                             AchievmentsPanelActions actions, int sortingOrder) {
    // Fields are set before the creation hooks run (an item takes its picture when created).
    hx::Engine::ConstructionGuard construction(hx::Engine::current());
    AchievmentsPanelScreen screen;
    screen.AchievmentManager = &manager;
    screen.actions = std::move(actions);

    hx::ui::Canvas& canvas = MakeCanvas("AchievmentCanvas", parent, sortingOrder);
    hx::GameObject& root = canvas.gameObject();
    screen.AchievmentCanvasCurrent = &root;
    AddImage(Stretched("Shade", root), "", {0.02f, 0.05f, 0.07f, 0.55f}, true);  // nothing below takes a press
    hx::GameObject& panelObject = Stretched("Panel", root, 24.f);
    AddImage(panelObject, "frames/Window", hx::Color::white(), true);
    // The panel first, so its per-frame step (which sets the items' state) runs before the items'.
    auto& panel = panelObject.addComponent<AchievmentsPanelCls>();
    screen.Panel = &panel;
    panel.AchievmentManager = &manager;
    panel.AchievementFirstTimeMassages.assign(std::begin(kFirstTimeMassages), std::end(kFirstTimeMassages));

    hx::GameObject& title = Element("Title", panelObject, {0.5f, 1.f}, {0.f, -100.f}, {640.f, 110.f});
    AddText(title, "Achievements", 76.f, kInk);
    hx::ui::Button& back =
        MakeIconButton("BackButton", panelObject, {0.f, 1.f}, {110.f, -100.f}, 130.f, "icons/Back", {});

    // Completed out of all.
    hx::GameObject& count = Element("AchievmentCompleted", panelObject, {0.5f, 1.f}, {0.f, -215.f}, {420.f, 100.f});
    AddImage(Element("Icon", count, {0.f, 0.5f}, {45.f, 0.f}, {86.f, 86.f}), "icons/Achievement", hx::Color::white(),
             false);
    // The two numbers grow away from the slash: the first is right-aligned and ends at x = 60, the
    // 40-unit slash is centred on 80, and the second is left-aligned from 100. The texts "0" and
    // "12" stand only until Refresh finds a save record.
    panel.AchievmentCompletedTextGotten = &AddText(
        Element("AchievmentCompletedTextGotten", count, {0.5f, 0.5f}, {60.f, 0.f}, {150.f, 100.f}, {1.f, 0.5f}), "0",
        68.f, kInk, hx::ui::TextAnchor::MiddleRight);
    AddText(Element("Slash", count, {0.5f, 0.5f}, {80.f, 0.f}, {40.f, 100.f}), "/", 68.f, kDimInk);
    panel.AchievmentCompletedTextAll =
        &AddText(Element("AchievmentCompletedTextAll", count, {0.5f, 0.5f}, {100.f, 0.f}, {150.f, 100.f}, {0.f, 0.5f}),
                 "12", 68.f, kDimInk, hx::ui::TextAnchor::MiddleLeft);

    // The secret-puzzle markers on a bar of the twelve achievements: the 4th, 8th and 12th.
    constexpr float kBarWidth = 720.f;
    hx::GameObject& bar =
        Element("AchievmentComppletedBar", panelObject, {0.5f, 1.f}, {-20.f, -305.f}, {kBarWidth, 22.f});
    AddImage(bar, "frames/SliderTrack", hx::Color::white(), false);
    panel.AchievmentComppletedBar = &Rect(bar);
    // These are the addresses of the panel's own fields, so the loop stores each image straight
    // into the field for its number: k = 0 fills Completed4, k = 1 Completed8 and k = 2
    // Completed12.
    hx::ui::Image** markers[] = {&panel.Completed4, &panel.Completed8, &panel.Completed12};
    for (int k = 0; k < 3; ++k) {
        const int n = 4 * (k + 1);
        // n / 12 is the marker's share of the bar, and taking off 0.5 measures it from the bar's
        // centre. 4 gives 720 * (1/3 - 1/2) = -120, 8 gives 120, and 12 gives 360, the bar's right
        // end.
        const float x = kBarWidth * (n / 12.f - 0.5f);
        hx::GameObject& m = Element("Completed" + std::to_string(n), bar, {0.5f, 0.5f}, {x, 0.f}, {84.f, 84.f});
        *markers[k] = &AddImage(m, "icons/Achievement", kMarkerClosed, false);
        AddText(Element("Number", m, {0.5f, 0.f}, {0.f, -18.f}, {84.f, 40.f}), std::to_string(n), 32.f, kDimInk);
    }

    // The twelve achievements.
    using Panel = AchievmentsPanelCls;
    // The index picks the entry and also the row, so the order of kItemFlags is the order on
    // screen. Its length, this 12 and the 12 in the hidden-block row's position have to change
    // together.
    for (int i = 0; i < 12; ++i) {
        const Panel::ItemFlag& f = Panel::kItemFlags[i];
        // These four have no count to show, and Refresh writes no progress for them. An
        // achievement that gains a count needs its label here and its Progress call there.
        const bool counting = f.item != &Panel::FirstPerfectLevel && f.item != &Panel::Win1LevelAtFirstTry &&
                              f.item != &Panel::Died10TimeInOneLevel && f.item != &Panel::OneWorldAllPerfect;
        panel.*f.item = &MakeItem(panelObject, i, f.flag, counting);
    }

    // Hidden blocks found.
    hx::GameObject& hidden = Row("HiddenBlocks", panelObject, kFirstRowTop + 12 * (kRowHeight + kRowGap) + 14.f);
    AddImage(Element("Icon", hidden, {0.f, 0.5f}, {62.f, 0.f}, {80.f, 80.f}), "icons/HiddenBlock", hx::Color::white(),
             false);
    RowText(hidden, "Caption", 122.f, 250.f, "Hidden blocks found", 38.f, kInk, hx::ui::TextAnchor::MiddleLeft);
    panel.HiddenBlockText =
        &RowText(hidden, "HiddenBlockText", 0.f, 0.f, "0/24", 42.f, kInk, hx::ui::TextAnchor::MiddleRight);
    {
        // The same right-hand column as in MakeItem, so this count lines up with the progress
        // texts above it.
        auto& r = *panel.HiddenBlockText->rectTransform();
        r.anchorMin = {1.f, 0.f};
        r.anchorMax = {1.f, 1.f};
        r.pivot = {1.f, 0.5f};
        r.anchoredPosition = {-24.f, 0.f};
        r.sizeDelta = {230.f, -12.f};
    }

    // The back button closes the panel through a copy of the finished screen.
    back.onClick = [copy = screen] { copy.CloseAchievments(); };

    // Refresh shows the first-opening messages as soon as it runs, so the canvas has to stay
    // inactive until ShowAchievments opens it.
    root.setActive(false);
    return screen;
}

// Without a manager or its host there is no message window to ask about, and the panel still
// opens. Each action is optional and is skipped when it is not set.
void AchievmentsPanelScreen::ShowAchievments() const {
    ProgressionHost* host = AchievmentManager ? AchievmentManager->GameManager : nullptr;
    if (host && host->IsMassageWindowActive()) return;
    if (actions.PlayClip) actions.PlayClip("ButtonClickClip");
    // The achievements are judged before the canvas becomes active, so the panel's first refresh
    // already reads the new results.
    if (AchievmentManager) AchievmentManager->UpdateAchievments();
    if (AchievmentCanvasCurrent) AchievmentCanvasCurrent->setActive(true);
    if (actions.LevelSelectObjects)
        for (hx::GameObject* o : actions.LevelSelectObjects())
            if (o) o->setActive(false);
}

// The level-select objects are asked for again here, not remembered from the opening, so
// LevelSelectObjects must also return them while they are inactive. All of them are switched on,
// whatever their state was before the panel opened.
void AchievmentsPanelScreen::CloseAchievments() const {
    ProgressionHost* host = AchievmentManager ? AchievmentManager->GameManager : nullptr;
    if (host && host->IsMassageWindowActive()) return;
    if (actions.PlayClip) actions.PlayClip("ButtonBackClickClip");
    if (AchievmentCanvasCurrent) AchievmentCanvasCurrent->setActive(false);
    if (actions.LevelSelectObjects)
        for (hx::GameObject* o : actions.LevelSelectObjects())
            if (o) o->setActive(true);
}

}  // namespace hexheal
