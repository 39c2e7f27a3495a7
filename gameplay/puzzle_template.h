#pragma once
// Puzzle templates: the scene controller's list of loadable puzzles. A template is built from a checked
// puzzle file; every copy of it (start, restart, hint run) is a fresh object tree: the puzzle component
// on the root, the grid below it and the painted tile map below the grid.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gameplay/puzzle_file.h"

namespace hx {
class GameObject;
}

namespace hexheal {

class GameManagerCls;
class LevelAbs;

struct LevelTemplate {
    std::string objectName;  // the puzzle's number in decimal
    std::string WorldName;
    std::shared_ptr<const PuzzleFile> file;
    // Adds the copy's components and children to `root` and returns its puzzle component.
    std::function<LevelAbs&(hx::GameObject& root, GameManagerCls& controller)> build;

    // A fresh copy named objectName, played for `controller`: the puzzle component and its grid know the
    // controller and each other before any hook of the copy runs.
    LevelAbs& instantiate(GameManagerCls& controller) const;
};

LevelTemplate makePuzzleTemplate(std::shared_ptr<const PuzzleFile> file);

// Every "<number>.json" of a folder, in number order. A bad file is left out with one error line in the
// log naming it and the problem; the others still load.
std::vector<LevelTemplate> loadPuzzleTemplates(const std::string& folder);

}  // namespace hexheal
