#pragma once
// The main scene "MainScene": the camera, the scene controller "GameManager" with its save component,
// reporting client, achievements, preview pool, sound manager and hint manager, the crystal brush previews,
// the effect templates, and the interface: the puzzle screen (name above, button frame with the counters
// below), the message window, the hint window, the win window and the level-select screen.
//
// The same scene runs headless (the puzzle runner) and in the window; nothing in it draws unless the engine
// has a renderer.

#include <functional>
#include <optional>
#include <string>

#include "gameplay/game_manager.h"
#include "gameplay/in_level_canvas_builder.h"
#include "gameplay/level_select_builder.h"
#include "platform/audio.h"

namespace hx {
class Camera;
class Engine;
}  // namespace hx

namespace hexheal {

class AchievmentManagerCls;
class AudioManagerCls;
class BackKeyCls;
class GridPreviewParentCls;
class HintManagerCls;
class MainSceneHud;
class MassageCls;
class MyAnalyticsCls;
class PoolCls;
class RateCls;
class SaveLoadCls;
class WonCls;
class mouseTimerCls;

// What the main scene is made of. Each builder returns the handles of what it made and buildMainScene
// collects them here; who talks to whom is then said in one place (main_scene.cpp): the controller is
// given its parts there, and every part that calls the controller is given it when it is made. Nothing in
// the scene looks another part up by name. A part the options leave out stays empty.
struct MainScene {
    hx::Camera* camera = nullptr;
    // The controller and the services on its object "GameManager".
    GameManagerCls* gameManager = nullptr;
    SaveLoadCls* saves = nullptr;
    MyAnalyticsCls* analytics = nullptr;
    AchievmentManagerCls* achievements = nullptr;
    // What the puzzle in play reaches through the controller: previews, brushes, sound, hints.
    PoolCls* pool = nullptr;
    GridPreviewParentCls* gridPreviews = nullptr;
    AudioManagerCls* audio = nullptr;
    HintManagerCls* hints = nullptr;
    // The interface and the display that fills its labels.
    MainSceneHud* hud = nullptr;
    PuzzleScreenParts puzzleScreen;
    MassageCls* massageWindow = nullptr;
    hx::GameObject* hintWindow = nullptr;
    WonCls* wonWindow = nullptr;
    BackKeyCls* backKey = nullptr;
    mouseTimerCls* pointerOverlay = nullptr;  // only with the debug overlay
    // Made for the puzzles the controller has loaded, after its creation hook.
    LevelSelectParts levelSelect;  // empty without level select
    hx::GameObject* storyView = nullptr;
    RateCls* rateWindow = nullptr;
};

struct MainSceneOptions {
    // The puzzle templates; empty: every puzzle file of content/Levels.
    GameManagerCls::LevelSource levels;
    // Where the sound manager's clips come from, by field name ("WinClip"); empty: the content manifest's
    // sounds through the clip library.
    std::function<hx::ClipRef(const std::string&)> clips;
    // Builds the level-select screen of the four campaigns (its pages of level buttons).
    bool levelSelect = true;
    // Adds the pointer overlay (seconds since the puzzle started, tile and cell under the pointer).
    bool debugOverlay = false;
    // A headless run ends at the win or the restart: the win writes no records, opens no window and
    // sends no report, and a lost puzzle is kept as it is instead of restarting.
    bool endsAtWinOrRestart = false;
    // Called after the scene is built and before its first frame, to add screens (the level-select pages,
    // the achievement panel) and wire them to the controller.
    std::function<void(MainScene&)> extend;
};

// Builds the main scene's objects in the current engine. Fails (and fills `error`) when the brush shapes
// cannot be read.
std::optional<MainScene> buildMainScene(const MainSceneOptions& options, std::string* error);

// Registers "MainScene" with the engine's scene manager; its builder is buildMainScene(options).
void registerMainScene(hx::Engine& engine, MainSceneOptions options = {});

}  // namespace hexheal
