#pragma once
// The save files as JSON, for players and developers who want to look into or mend a save.

#include <optional>
#include <string>
#include <string_view>

// The file's records as JSON text; nothing and *error when the bytes are not a save file.
std::optional<std::string> saveFileToJson(std::string_view bytes, std::string* error);
// The file's bytes for JSON of the dump's shape (levels when it has "records").
std::optional<std::string> jsonToSaveFile(std::string_view json, std::string* error);
