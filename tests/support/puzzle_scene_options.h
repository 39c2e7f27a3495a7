#pragma once
// Main-scene options for tests: puzzles given as file texts (each must parse) and clips known by name
// only, each lasting `clipLength` seconds.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gameplay/main_scene.h"
#include "gameplay/puzzle_file.h"
#include "gameplay/puzzle_template.h"
#include "platform/audio.h"

namespace hexheal::test {

inline MainSceneOptions puzzleSceneOptions(std::vector<std::string> puzzles, double clipLength) {
    MainSceneOptions o;
    o.levels = [puzzles] {
        std::vector<LevelTemplate> out;
        for (const auto& text : puzzles) {
            std::string error;
            auto p = parsePuzzleFile(text, "t.json", &error);
            EXPECT_TRUE(p) << error;
            if (p) out.push_back(makePuzzleTemplate(std::make_shared<const PuzzleFile>(*p)));
        }
        return out;
    };
    o.clips = [clipLength](const std::string& field) {
        auto c = std::make_shared<hx::AudioClip>();
        c->name = field;
        c->length = clipLength;
        return c;
    };
    return o;
}

}  // namespace hexheal::test
