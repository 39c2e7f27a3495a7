#include "simulation/cell.h"

#include <algorithm>

namespace hexheal {

CellCls::CellCls(std::string name_, float spreadDelay, float lifeTime, PreyList preys, bool isAnti, hx::Color color_,
                 SpriteRef sprite_)
    : Name(std::move(name_)),
      SpreadDelay(spreadDelay),
      LifeTime(lifeTime),
      Preys(std::move(preys)),
      IsAnti(isAnti),
      Sprite_(std::move(sprite_)),
      Color_(color_) {}

bool CellCls::CanPreyOn(std::string_view cellName) const {
    if (!Preys) return false;
    return std::any_of(Preys->begin(), Preys->end(), [&](const std::string& p) { return p == cellName; });
}

}  // namespace hexheal
