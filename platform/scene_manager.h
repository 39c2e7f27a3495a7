#pragma once
// Scenes are loaded by name from registered builders. Loading a scene destroys every object of the
// previous one except those marked to survive scene loads, then runs the builder.

#include <functional>
#include <map>
#include <string>

namespace hx {

class Engine;

class SceneManager {
public:
    using Builder = std::function<void()>;
    // Asked before a scene is built: false holds the load (the scene showing goes on) and asks again
    // after the next frame. A platform whose files arrive late (a browser page) waits for them here.
    using Gate = std::function<bool(const std::string& name)>;
    explicit SceneManager(Engine& engine) : engine_(engine) {}

    void registerScene(std::string name, Builder builder);
    bool hasScene(const std::string& name) const { return builders_.count(name) != 0; }
    // During a frame the load happens at the end of that frame; outside a frame it happens at once.
    // An unknown name is logged and ignored.
    void loadScene(const std::string& name);
    const std::string& activeSceneName() const { return active_; }

    void performPendingLoad();  // called by the engine at the end of a frame
    void setLoadGate(Gate gate) { gate_ = std::move(gate); }
    // A load asked for and held by the gate.
    const std::string& pendingScene() const { return pending_; }

private:
    void loadNow(const std::string& name);
    Engine& engine_;
    std::map<std::string, Builder> builders_;
    std::string active_;
    std::string pending_;
    Gate gate_;
};

}  // namespace hx
