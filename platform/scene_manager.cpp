/*
 * Swaps scenes by destroying the old objects and running a registered builder, either at once or
 * later from one pending name that a newer held request replaces.
 */
#include "platform/scene_manager.h"

#include "platform/engine.h"
#include "platform/log.h"

namespace hx {

void SceneManager::registerScene(std::string name, Builder builder) { builders_[std::move(name)] = std::move(builder); }

void SceneManager::loadScene(const std::string& name) {
    if (!hasScene(name)) {
        Log::error("scene \"" + name + "\" is not registered");
        return;
    }
    if (engine_.inFrame() || (gate_ && !gate_(name))) {
        pending_ = name;
    } else {
        loadNow(name);
    }
}

void SceneManager::performPendingLoad() {
    if (pending_.empty() || (gate_ && !gate_(pending_))) return;
    // The name leaves pending_ before the builder runs, so a load the builder asks for is not
    // erased.
    std::string name = std::move(pending_);
    pending_.clear();
    loadNow(name);
}

void SceneManager::loadNow(const std::string& name) {
    engine_.destroyAllObjects(true);
    active_ = name;
    auto builder = builders_.at(name);
    engine_.guarded("scene builder", builder);
}

}  // namespace hx
