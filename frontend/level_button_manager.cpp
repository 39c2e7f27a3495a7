/*
 * Keeps one campaign's pages in step with the swiper, the camera and the save records. Init
 * gathers the buttons, pages and grids once. After that, update works in a fixed order: fit the
 * camera, put the pages under the swiper's panels, then refresh the counters and the closed-world
 * overlay for the current page. UpdateLevelsInfo is not part of update, so a changed record
 * reaches the buttons only when it is called again.
 */
#include "frontend/level_button_manager.h"

#include "frontend/level_button.h"
#include "frontend/level_button_grid.h"
#include "frontend/level_button_this_world_isclosed.h"
#include "frontend/page_swiper.h"
#include "frontend/saved_state.h"
#include "frontend/utility.h"
#include "platform/camera.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/text_label.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "progression/global_manager.h"
#include "progression/level_host.h"
#include "progression/level_save_lookup.h"
#include "progression/level_select_rules.h"
#include "progression/locked_reason.h"
#include "progression/world_unlock.h"

namespace hexheal {

void LevelButtonManagerCls::Init() {
    LevelButtons = gameObject().getComponentsInChildren<LevelButtonCls>();
    LevelButtonGroups = gameObject().getComponentsInChildren<LevelButtonGroupCls>();
    LevelButtonGrids = gameObject().getComponentsInChildren<LevelButtonGridCls>();
    PageSwiper_ =
        LevelSelectCanvas ? LevelSelectCanvas->gameObject().getComponentInChildren<PageSwiperCls>(true) : nullptr;
    // The camera is moved before the pages are placed, because SetLevelSelectPositions turns
    // screen points into world points through it.
    if (hx::Camera* cam = hx::Camera::main()) cam->transform().setPosition({0.f, 0.f, -10.f});
    SetLevelSelectPositions();
    for (auto* b : LevelButtons) b->Init();
    for (auto* g : LevelButtonGrids) g->Init();
}

// Page i goes under panel i, so both lists must run in the same order. The campaigns share the
// panels, so there may be more panels than pages, and the loop stops at the shorter list.
void LevelButtonManagerCls::SetLevelSelectPositions() {
    if (!PageSwiper_) return;
    hx::Camera* cam = hx::Camera::main();
    for (std::size_t i = 0; i < LevelButtonGroups.size() && i < PageSwiper_->Panels.size(); ++i) {
        if (!cam) break;
        hx::Vec3 w = cam->screenToWorld(PageSwiper_->Panels[i]->screenRect().center());
        LevelButtonGroups[i]->transform().setPosition({w.x, w.y, 0.f});
    }
    // This is the index of the last page, not a count: four pages give 3.
    PageSwiper_->totalPages = static_cast<std::int32_t>(LevelButtonGroups.size()) - 1;
}

void LevelButtonManagerCls::update() {
    // A resized window or another display: the camera is fitted to the new shape, as when it is shown.
    if (const hx::Vec2 screen = hx::Engine::current().screenSize(); screen != fittedFor_) {
        // fittedFor_ starts at zero, so the first real screen size also triggers a fit. The fit
        // comes before the pages are placed, since the orthographic size changes what
        // screenToWorld returns.
        fittedFor_ = screen;
        if (hx::Camera* cam = hx::Camera::main())
            if (auto size = LevelSelectOrthographicSize(UtilityCls::GetScreenAspectRatio()))
                cam->orthographicSize = *size;
    }
    SetLevelSelectPositions();
    plantSave_ThisWorldIsClosedStuff();
}

void LevelButtonManagerCls::UpdateLevelsInfo() {
    GlobalManager* gm = GlobalManager::Instance();
    if (!gm || !GameManager) return;
    auto levels = GameManager->LevelTemplateInfos();
    for (auto* b : LevelButtons) {
        auto rec = GetLeveLSaveInfo(gm->LevelsSaveInfo, levels, b->LevelNumber);
        // A button without a record keeps its former state. For the others the fields are filled
        // first, so SetColors and Enable or Disable run with the new values in place.
        if (!rec) continue;  // no such puzzle: the lookup has said so in the log
        b->GreenCount = rec->GreenCount;
        auto hidden = GameManager->HiddenBlockPos(b->LevelNumber);
        // A position of {0, 0} counts as no hidden block, just like an empty answer.
        b->HasHiddenBlock = hidden && !(*hidden == hx::Vec2i{0, 0});
        b->HiddenBlockFound = rec->HiddenBlockFound;
        b->SetColors();
        if (rec->IsEnable)
            b->Enable();
        else
            b->Disable();
    }
}

std::vector<LevelButtonCls*> LevelButtonManagerCls::GetLevelButtonWithThisParent(const hx::GameObject* parent) const {
    std::vector<LevelButtonCls*> out;
    for (auto* b : LevelButtons)
        if (b->gameObject().parent() == parent) out.push_back(b);
    return out;
}

// A page does not store its world's name, so it is read from the save record of the page's first
// button. An empty string covers a missing page, button, record or world name alike.
std::string LevelButtonManagerCls::GetWorldNameOfCurrentPage() const {
    if (LevelButtonGroups.empty() || !PageSwiper_) return "";
    const std::int32_t page = PageSwiper_->currentPage;
    if (page < 0 || page >= static_cast<std::int32_t>(LevelButtonGroups.size())) return "";
    auto buttons = LevelButtonGroups[page]->gameObject().getComponentsInChildren<LevelButtonCls>();
    if (buttons.empty()) return "";
    GlobalManager* gm = GlobalManager::Instance();
    if (!gm) return "";
    for (const auto& rec : gm->LevelsSaveInfo)
        if (rec->LevelNumber == buttons.front()->LevelNumber) return rec->WorldName.value_or("");
    return "";
}

// The overlay sits over the page on screen and moves with it while the page is swiped, and says in
// words what opens the page's world.
void LevelButtonManagerCls::ClosedOverlayFollowsItsPage(LevelButtonThisWorldIsclosedCls& o, bool explained) {
    const std::int32_t page = PageSwiper_ ? PageSwiper_->currentPage : 0;
    if (page < 0 || page >= static_cast<std::int32_t>(LevelButtonGroups.size())) return;
    const hx::Vec3 at = LevelButtonGroups[page]->transform().position();
    // MakePage centres its rows at the same height of 0.6, so the overlay sits on the middle of
    // the honeycomb. It keeps its own z.
    o.transform().setPosition({at.x, at.y + 0.6f, o.transform().position().z});
    if (!o.ReasonText) return;
    std::string why;
    auto buttons = LevelButtonGroups[page]->gameObject().getComponentsInChildren<LevelButtonCls>();
    GlobalManager* gm = GlobalManager::Instance();
    // While the crystal explanation is shown, why stays empty and so clears the reason text.
    if (!explained && !buttons.empty() && gm && GameManager)
        why = LockedLevelReason(SavedAchievmentsOrNew(), gm->LevelsSaveInfo, GameManager->LevelTemplateInfos(),
                                buttons.front()->LevelNumber);
    if (o.ReasonText->text != why) o.ReasonText->text = why;
}

void LevelButtonManagerCls::plantSave_ThisWorldIsClosedStuff() {
    CurrentPageWorldName = GetWorldNameOfCurrentPage();
    GlobalManager* gm = GlobalManager::Instance();
    if (!gm) return;
    // The hexheal:: prefix selects the free function; the bare name would find this method
    // instead.
    ClosedWorldView v = hexheal::plantSave_ThisWorldIsClosedStuff(SavedAchievmentsOrNew(), gm->LevelsSaveInfo,
                                                                  gm->CurrentCampain, CurrentPageWorldName);
    currentPlant = v.currentPlant;
    totalPlant = v.totalPlant;
    if (LevelButtonThisWorldIsclosedCls* o = ThisWorldIsClosed) {
        v.AchievementShown ? o->ShowAchievement() : o->HideAchievement();
        if (o->CrystalC1) o->CrystalC1->setActive(v.CrystalC1Shown);
        v.PlantShown ? o->ShowPlant() : o->HidePlant();
        // An empty optional leaves the former text standing.
        if (v.PlantText && o->PlantText) o->PlantText->text = *v.PlantText;
        if (v.AchievementText && o->AchievementText) o->AchievementText->text = *v.AchievementText;
        // This method runs on each update, so the object is switched only when its state differs.
        if (o->gameObject().activeSelf() != v.ThisWorldIsClosed) o->gameObject().setActive(v.ThisWorldIsClosed);
        if (v.ThisWorldIsClosed) ClosedOverlayFollowsItsPage(*o, v.CrystalC1Shown);
    }
    if (LevelSelectCanvas) {
        if (LevelSelectCanvas->PlantSavedText) LevelSelectCanvas->PlantSavedText->text = v.PlantSavedText;
        if (LevelSelectCanvas->PlantSavedTotalText)
            LevelSelectCanvas->PlantSavedTotalText->text = v.PlantSavedTotalText;
    }
}

}  // namespace hexheal
