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
#include "platform/audio.h"

namespace hx {
class Camera;
class Engine;
}  // namespace hx

namespace hexheal {

class AudioManagerCls;
class GridPreviewParentCls;
class HintManagerCls;
class MassageCls;
class WonCls;

struct MainScene {
    GameManagerCls* gameManager = nullptr;
    MassageCls* massageWindow = nullptr;
    GridPreviewParentCls* gridPreviews = nullptr;
    hx::Camera* camera = nullptr;
    AudioManagerCls* audio = nullptr;
    HintManagerCls* hints = nullptr;
    WonCls* wonWindow = nullptr;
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
