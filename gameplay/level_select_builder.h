#pragma once
// The main scene's level select: the level-select screen of the four campaigns and the achievement panel
// that takes its place, as the front end builds them, wired to the scene controller, the display and the
// Back key.

namespace hexheal {

class AchievmentManagerCls;
class BackKeyCls;
class GameManagerCls;
class MainSceneHud;

// Builds both screens for the puzzles the controller has loaded (call it after the controller's creation
// hook) and hands the controller the screen, its background and the panel's opening and closing, the
// display the panel's hidden-block count, and the Back key the panel's visibility.
void buildLevelSelect(GameManagerCls& gm, AchievmentManagerCls& achievements, MainSceneHud& hud, BackKeyCls& backKey);

}  // namespace hexheal
