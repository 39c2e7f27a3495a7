#pragma once
// The pointer's picture: a picture of the content manifest (the game's is "CurrentCurser") drawn in
// colour as the mouse pointer, its hot spot (the point that presses) given in pixels from the
// picture's top-left corner.
//
// The window (SdlApp) installs the setter in the engine while it is open; without a window there is
// no pointer to draw and the call does nothing.

#include <functional>
#include <string>

#include "platform/math.h"

namespace hx {

// Returns false when nothing was changed: no window, or the picture is unknown or cannot be read (then
// one log line names the picture and the problem, and the pointer keeps its picture).
bool setPointerPicture(const std::string& picture, Vec2i hotspot = {0, 0});

using PointerPictureSetter = std::function<bool(const std::string& picture, Vec2i hotspot)>;
void setPointerPictureSetter(PointerPictureSetter setter);

}  // namespace hx
