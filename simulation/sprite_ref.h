#pragma once
// The picture a cell kind, a tile or a preview shows.

#include <string>

namespace hexheal {

using SpriteRef = std::string;

}  // namespace hexheal
