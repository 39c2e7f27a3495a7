#pragma once
// The puzzle screen's presentation: the interface over the map (puzzle name at the top, the button frame
// with the drop and crystal counters at the bottom) and the effect and sound shown where the player taps.
//
// Until the scene controller can be built by the game (see the README), the map shown is the puzzle
// file's painted tile map, drawn with the game's tiles; it does not play.

#include <functional>
#include <string>

#include "platform/component.h"

namespace hx {
class HexTilemap;
namespace ui {
class Text;
class RectTransform;
}  // namespace ui
}  // namespace hx

namespace hexheal {

// Heights of the interface's name label and button frame, in units of a layout 800 units wide
// (what the camera fitting reserves above and below the grid).
constexpr float kNameLabelHeight = 70.f;
constexpr float kButtonFrameHeight = 110.f;

// Keeps the counters of the button frame up to date from the game's own labels.
class PuzzleHud : public hx::Component {
public:
    std::function<std::string()> dropsText;
    std::function<std::string()> crystalsText;
    hx::ui::Text* drops = nullptr;
    hx::ui::Text* crystals = nullptr;
    hx::ui::Text* title = nullptr;
    void lateUpdate() override;
};

// Builds the interface canvas of the puzzle screen.
PuzzleHud& buildPuzzleHud(const std::string& title);

struct PuzzleMap {
    hx::HexTilemap* map = nullptr;
    int cols = 0;
    int rows = 0;
    int drops = 0;
    int crystals = 0;
};

// The puzzle file's map painted with the game's tiles; `error` says why when there is none.
PuzzleMap buildPuzzleMap(int number, std::string* error);
// A small map with every kind of block, shown when there is no puzzle file to show.
PuzzleMap buildSampleMap();

// A splash and the drop sound where the player presses on the map.
class TapFeedback : public hx::Component {
public:
    hx::HexTilemap* map = nullptr;
    void onPointerDown(const hx::PointerEvent& e) override;
};

}  // namespace hexheal
