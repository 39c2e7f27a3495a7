/*
 * Lays out puzzle buttons from the controller's templates and keeps their looks in step with the
 * save records. buildLevelList makes the canvas and links the component, which the controller then
 * drives through the callbacks from manager(). Init has to come before UpdateLevelsInfo, which
 * only walks buttons that already exist. Both the look of a button and the answer to a tap depend
 * on isOpen.
 */
#include "gameplay/level_list.h"

#include <algorithm>
#include <map>

#include "frontend/ui_build.h"
#include "gameplay/level_abs.h"
#include "platform/game_object.h"
#include "platform/scene_manager.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "progression/global_manager.h"
#include "progression/level_save_info.h"
#include "progression/world_unlock.h"

namespace hexheal {

using namespace ui_build;

LevelButtonManager LevelListCls::manager() {
    // The callbacks hold `this`, so they may be used only while the component lives. Showing and
    // hiding act on the object that carries the component, which is the canvas root.
    return {[this] { Init(); }, [this] { UpdateLevelsInfo(); }, [this] { gameObject().setActive(true); },
            [this] { gameObject().setActive(false); }};
}

bool LevelListCls::isOpen(int number) const {
    if (!GameManager) return false;
    auto record = GameManager->GetLeveLSaveInfo(number);
    if (record && record->IsEnable) return true;
    // The first puzzle of an opened world is open from the start.
    GlobalManager* g = GlobalManager::Instance();
    if (!g || !g->AchievmentsSave) return false;
    const std::string name = std::to_string(number);
    for (const LevelTemplate& t : GameManager->Levels) {
        if (t.objectName != name) continue;
        if (!IsWorldOpened(*g->AchievmentsSave, t.WorldName)) return false;
        // First means the lowest number in the world, wherever it stands in the list: in a world
        // with 7, 8 and 9 only 7 passes, since 8 and 9 each find a smaller one.
        for (const LevelTemplate& o : GameManager->Levels)
            if (o.WorldName == t.WorldName && std::stoll(o.objectName) < number) return false;
        return true;
    }
    return false;
}

void LevelListCls::Init() {
    // Existing buttons end the call here, so a repeated Init adds no duplicates.
    if (!GameManager || !Pages || !Buttons.empty()) return;
    // Worlds in the order their first puzzles come.
    std::vector<std::string> worlds;
    // The map sorts by world name, so the order of appearance is kept apart in `worlds`. Each
    // template's objectName has to be a decimal number, or std::stoi throws.
    std::map<std::string, std::vector<int>> byWorld;
    for (const LevelTemplate& t : GameManager->Levels) {
        if (!byWorld.count(t.WorldName)) worlds.push_back(t.WorldName);
        byWorld[t.WorldName].push_back(std::stoi(t.objectName));
    }
    const int columns = 6;
    const float cell = 158.f, gap = 14.f;
    // Running offset from the top of Pages; it grows more negative as headings and rows are added.
    float y = -40.f;
    for (const std::string& w : worlds) {
        AddText(Element("World " + w, *Pages, {0.5f, 1.f}, {0.f, y - 40.f}, {960.f, 80.f}), "World " + w, 52.f, kDimInk,
                hx::ui::TextAnchor::MiddleLeft);
        y -= 100.f;
        const auto& numbers = byWorld[w];
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            const int n = numbers[i];
            // Centres the six columns: with a pitch of 158 + 14 = 172 they run from -430 to 430.
            // Index 7 falls in column 1 of row 1, so x is -258 and the button's centre lies 172 +
            // 79 = 251 below `y`.
            const float x = -((columns - 1) * (cell + gap)) / 2.f + static_cast<float>(i % columns) * (cell + gap);
            const float yy = y - static_cast<float>(i / columns) * (cell + gap) - cell / 2.f;
            hx::ui::Button& b =
                MakeButton("Level " + std::to_string(n), *Pages, {0.5f, 1.f}, {x, yy}, {cell, cell}, "frames/LevelButton",
                           std::to_string(n), [this, n] { Tap(n); }, "", 60.f);
            Entry e;
            e.number = n;
            e.button = &b;
            e.image = b.gameObject().getComponent<hx::ui::Image>();
            if (hx::GameObject* l = b.gameObject().findChild("Label")) e.text = l->getComponent<hx::ui::Text>();
            hx::GameObject& p = Element("Plants", b.gameObject(), {0.5f, 0.f}, {0.f, 26.f}, {120.f, 34.f});
            e.plants = &AddImage(p, "icons/Plant", hx::Color::white(), false);
            // Filled, so that fillAmount can uncover just part of the picture as a rating.
            e.plants->type = hx::ui::Image::Type::Filled;
            Buttons.push_back(e);
        }
        // Rounds the row count up: 13 puzzles give (13 + 5) / 6 = 3 rows, so the next world starts
        // 3 * 172 + 20 = 536 lower.
        y -= static_cast<float>((numbers.size() + columns - 1) / columns) * (cell + gap) + 20.f;
    }
}

void LevelListCls::UpdateLevelsInfo() {
    for (Entry& e : Buttons) {
        const bool open = isOpen(e.number);
        auto record = GameManager ? GameManager->GetLeveLSaveInfo(e.number) : nullptr;
        e.button->interactable = open;
        if (e.image) e.image->sprite = open ? "frames/LevelButton" : "frames/LevelButtonDisabled";
        if (e.text) e.text->color = open ? kInk : kDimInk;
        // A puzzle without a record counts as rating 0, which hides the plants; a rating of 2
        // fills two thirds of the picture.
        const int rating = record ? record->GreenCount : 0;
        if (e.plants) {
            e.plants->gameObject().setActive(rating > 0);
            e.plants->fillAmount = static_cast<float>(rating) / 3.f;
        }
    }
}

void LevelListCls::Tap(int number) {
    if (!GameManager || GameManager->massageWindowShowing()) return;
    // Asks isOpen again, because the button only shows the state of the last UpdateLevelsInfo. The
    // state test ignores taps outside level select.
    if (GameManager->GameState != GameManagerCls::GameStates::LevelSelect || !isOpen(number)) return;
    GameManager->PlayClipAndThenKillIt("ButtonClickClip", &GameManager->gameObject(), true, false, 0.f, 1.f, 1.f);
    GameManager->SetLevel(number, std::to_string(number));
}

LevelListCls& buildLevelList(GameManagerCls& gm) {
    hx::ui::Canvas& canvas = MakeCanvas("LevelSelectCanvas", nullptr, 20);
    hx::GameObject& root = canvas.gameObject();
    hx::GameObject& top = Element("Title", root, {0.5f, 1.f}, {0.f, -90.f}, {1000.f, 140.f});
    AddText(top, "Choose a puzzle", 80.f, kInk);
    MakeIconButton("BackToMenuScene", root, {0.f, 1.f}, {100.f, -90.f}, 130.f, "icons/Back",
                   [&gm] { gm.BackToMenuScene(); });
    hx::GameObject& pages = Element("Pages", root, {0.5f, 1.f}, {0.f, -200.f}, {1040.f, 1700.f}, {0.5f, 1.f});
    auto& list = root.addComponent<LevelListCls>();
    list.GameManager = &gm;
    list.Pages = &pages;
    // Init has not run at this point, so the screen holds no puzzle buttons until it is called.
    root.setActive(false);
    return list;
}

}  // namespace hexheal
