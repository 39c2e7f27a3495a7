#pragma once
// A material decides how a sprite's picture is shaded. Sprites share materials by reference, so a
// component can switch a renderer between looks (a level button's enabled and disabled look) by
// assigning another shared material.

#include <memory>
#include <string>

#include "platform/math.h"

namespace hx {

struct Material {
    std::string name;
    Color tint = Color::white();  // multiplied with the renderer's own colour
    bool grayscale = false;       // the picture is drawn in shades of grey
};

using MaterialRef = std::shared_ptr<const Material>;

// The plain look every new sprite renderer starts with.
const MaterialRef& defaultSpriteMaterial();
// A dimmed grey look, the usual choice for a control that cannot be used yet.
MaterialRef makeDisabledMaterial(std::string name = "Disabled");

}  // namespace hx
