#pragma once
// Writes puzzle files in the one layout every file of the campaigns uses: one key per line, the tile rows one
// per line (top row first), and one line per wave, hint and start message.

#include <string>

#include <nlohmann/json.hpp>

namespace hexheal::solver {

std::string formatPuzzleJson(const nlohmann::ordered_json& doc);

}  // namespace hexheal::solver
