#pragma once
// Puzzle templates: the scene controller's list of loadable puzzles. A template is built from a checked
// puzzle file; every copy of it (start, restart, hint run) is a fresh object tree: the puzzle component
// on the root, the grid below it and the painted tile map below the grid.

#include <memory>
#include <string>
#include <vector>

#include "gameplay/puzzle_file.h"
#include "platform/object_template.h"

namespace hexheal {

struct LevelTemplate {
    std::string objectName;  // the puzzle's number in decimal
    std::string WorldName;
    std::shared_ptr<const PuzzleFile> file;
    hx::ObjectTemplate object;
};

LevelTemplate makePuzzleTemplate(std::shared_ptr<const PuzzleFile> file);

// Every "<number>.json" of a folder, in number order. A bad file is left out with one error line in the
// log naming it and the problem; the others still load.
std::vector<LevelTemplate> loadPuzzleTemplates(const std::string& folder);

}  // namespace hexheal
