#pragma once
// Builders of the story screens, shared by the menu scene and the main scene: the story viewer canvas
// (fourteen pages in a page swiper, with their captions, next / previous / skip buttons) and the menu's
// story page select (a thumbnail per page).

#include <string>

namespace hx {
class GameObject;
}
namespace hx::ui {
class Canvas;
}

namespace hexheal {

class MenuSceneCls;
class PageSwiperCls;
class StoryViewPageManagerCls;

struct StoryViewObjects {
    hx::ui::Canvas* canvas = nullptr;  // activate it to show the viewer
    PageSwiperCls* swiper = nullptr;   // GoToPage(n) on it opens page n
    StoryViewPageManagerCls* viewer = nullptr;
};

// The number of story pages the game ships.
inline constexpr int kStoryPageCount = 14;

// Builds the viewer as a new, inactive canvas (under `parent`, or a root object) drawn at
// `sortingOrder` (its buttons at sortingOrder + 1). Its creation hooks run when the outermost
// Engine::ConstructionGuard ends (its own, when no construction is under way).
StoryViewObjects buildStoryViewCanvas(const std::string& name, hx::GameObject* parent, int sortingOrder);

// Builds the menu's story page select as a new, inactive canvas: a thumbnail per page and a back
// button bound to the menu's HideStoryPageSelect.
hx::ui::Canvas& buildStoryPageSelectCanvas(MenuSceneCls& menu, int sortingOrder);

}  // namespace hexheal
