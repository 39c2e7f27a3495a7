#pragma once
// One screen of the game in the SDL window, for pictures and for authors: a screen of the menu scene or
// of the main scene set up by name, run for a number of frames, optionally with scripted presses, and
// its last frame written as a PNG. `hexheal --screenshot` and tools/make-screenshots draw every picture
// of the game through here, and `hexheal --puzzle N` plays its one puzzle through here in a window.
//
// Screens (puzzles are those of content/Levels, the picture is the last frame):
//   play            the puzzle as played (the default): it starts once the scene's first frame has run,
//                   and --script presses and --cells go with it
//   puzzle          the puzzle with its start messages closed
//   message         the puzzle's start message (or, without one, the hidden-block messages)
//   hint            the hint window over the puzzle
//   won             the win window after a win that saved all plants but one
//   drop            a healing drop on the puzzle's first rot block, 38 frames in
//   refused         a refused drop on the puzzle's first plant, drawn two frames later (mid-shake)
//   level-select    the main scene's level select
//   level-locked    that level select after a tap on the closed puzzle's button
//   menu, first     the menu (first: as on the very first start, with its black cover)
//   options, muted  the options window (muted: with the music at 0)
//   quit            the menu after one Back (the quit note)
//   credits         the credits
//   select, locked  the story page select (locked: after a tap on a closed page)
//   story:N         story page N
//   levels:C:P      page P of campaign C's level select (C from 1 to 4), with some progress
//   panel           the achievement panel over level select, with some progress
//   rate            the rate window over level select

#include <cstdint>
#include <string>
#include <vector>

#include "gameplay/main_scene.h"
#include "gameplay/play_script.h"
#include "platform/sdl/sdl_app.h"

namespace hx {
class Engine;
}

namespace hexheal {

struct ScreenRun {
    std::string screen = "play";
    // The window: offscreen runs advance 1/60 s a frame from a fixed random seed (the same picture at
    // every run), runs in a real window by the real time.
    hx::SdlAppOptions window;
    // Frames to run, the scene's first included; negative: until the window closes (not offscreen).
    std::int64_t frames = -1;
    int puzzle = 1;
    std::vector<ScriptAction> script;  // presses on the puzzle, frames counted from its start
    // What presses the script's points: a finger by default; with a mouse the crystal brush sits under
    // the cursor.
    hx::PointerDevice device = hx::PointerDevice::Touch;
    std::string picture;  // the PNG the last frame is written to; empty: none
    // Where each block of the puzzle was drawn in the last frame, one JSON object per line (cell, kind,
    // pixel of its centre counted from the picture's top-left corner), for tests and reviews; empty: none.
    std::string cells;
    MainSceneOptions scene;  // for the main scene's screens
};

// Whether `screen` names one of the screens above.
bool isKnownScreen(const std::string& screen);
// Whether the screen belongs to the main scene (puzzles, scripts and --cells go with those).
bool isMainSceneScreen(const std::string& screen);

// The exit status of a run.
enum class ScreenRunStatus { Done = 0, Failed = 1, BadRequest = 2 };

// Opens the window in the current engine (whose data folder, sound and ads the caller has set up), sets
// the screen up, runs it and writes what was asked for. On failure `error` says why: BadRequest for an
// unknown screen or puzzle, Failed for a window, scene or file that could not be made.
ScreenRunStatus runScreen(hx::Engine& engine, const ScreenRun& run, std::string* error);

}  // namespace hexheal
