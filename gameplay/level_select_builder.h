#pragma once
// The main scene's level select: the level-select screen of the four campaigns and the achievement panel
// that takes its place, as the front end builds them, wired to the scene controller, the display and the
// Back key.

#include <functional>
#include <memory>

namespace hexheal {

class AchievmentManagerCls;
class BackKeyCls;
class GameManagerCls;
class MainSceneHud;
struct LevelSelectScreen;

// What the controller drives of level select: the screen (its pages, its background) and the achievement
// panel's opening and closing.
struct LevelSelectParts {
    std::shared_ptr<LevelSelectScreen> screen;
    std::function<void()> showAchievments, closeAchievments;
};

// Builds both screens for the puzzles the controller has loaded (call it after the controller's creation
// hook), their buttons bound to the controller, and hands the display the panel's hidden-block count and the
// Back key the panel's visibility.
LevelSelectParts buildLevelSelect(GameManagerCls& gm, AchievmentManagerCls& achievements, MainSceneHud& hud,
                                  BackKeyCls& backKey);

}  // namespace hexheal
