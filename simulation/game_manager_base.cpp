#include "simulation/game_manager_base.h"

#include "platform/game_object.h"

namespace hexheal {

hx::GameObject* GameManagerBase::spawnCopy(const hx::ObjectTemplate& t, hx::Vec3 position, hx::GameObject* parent) const {
    if (!t) return nullptr;
    return &t.instantiate(position, 0.f, parent);
}

void GameManagerBase::PlayClipAndThenKillIt(const std::string&, hx::GameObject*, bool, bool, float, float, float) {
    // not built yet: one-shot sounds (PlayClipAndThenKillIt) and the sound manager's clips.
}

}  // namespace hexheal
