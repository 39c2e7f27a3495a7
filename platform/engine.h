#pragma once
// The engine: owns every object, the game clock, the routines and the frame loop. One engine exists at a
// time (the game makes one in main, each test makes its own); Engine::current() reaches it.
//
// One frame, in this order (docs/engine.md):
//   advance the clock, (1) input events, (2) first-frame hooks, (3) per-frame steps, (4) due routines,
//   (5) late per-frame steps, (6) drawing, end-of-frame routines; then end-of-frame removals and a
//   requested scene load.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/routine_scheduler.h"

namespace hx {

class GameObject;
class Component;
class Input;
class Ads;
class AudioBackend;
class Renderer;
class SceneManager;

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine of the calling thread (one thread may run one engine at a time).
    static Engine& current();
    static Engine* currentOrNull();
    // A number unique to the current engine in this process; state tied to "the application" (such as
    // a Singleton's instance) starts over with a new engine.
    static std::uint64_t generation();

    // Runs one frame whose unscaled step is dt seconds.
    void frame(double dt);
    // Runs frames at a fixed rate until n have run or quit is requested.
    void runFrames(std::int64_t n, double fps);
    void requestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // --- the clock ---
    double gameClock() const { return clock_; }
    float time() const { return time_; }
    float deltaTime() const { return deltaTime_; }
    double unscaledDeltaTime() const { return unscaledDeltaTime_; }
    float timeScale() const { return timeScale_; }
    void setTimeScale(float scale) { timeScale_ = scale < 0.f ? 0.f : scale; }
    double realtimeSinceStartup() const { return realtime_; }
    // The number of the current (or last run) frame; -1 before the first.
    std::int64_t frameCount() const { return frame_; }
    bool inFrame() const { return inFrame_; }
    bool endOfFrameReached() const { return endOfFrameReached_; }

    // --- services ---
    Input& input() { return *input_; }
    AudioBackend& audio() { return *audio_; }
    void setAudioBackend(std::unique_ptr<AudioBackend> backend);
    Renderer* renderer() const { return renderer_; }
    void setRenderer(Renderer* renderer) { renderer_ = renderer; }
    // Advertising (a recording backend unless the executable installs another).
    Ads& ads() { return *ads_; }
    void setAds(std::unique_ptr<Ads> ads);
    SceneManager& scenes() { return *scenes_; }
    RoutineScheduler& routines() { return routines_; }
    // Screen size in pixels (the headless default is a 1080 x 1920 portrait phone).
    Vec2 screenSize() const { return screenSize_; }
    void setScreenSize(Vec2 size) { screenSize_ = size; }
    // Called at the start of every frame, before input (for instance to pump network transfers).
    void addFramePump(std::function<void()> pump) { pumps_.push_back(std::move(pump)); }

    // --- objects ---
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
    // Every live component, in creation order.
    const std::vector<Component*>& components() const { return components_; }
    void destroyAtEndOfFrame(GameObject& object);
    void destroyAtEndOfFrame(Component& component);
    void destroyNow(GameObject& object);
    void destroyNow(Component& component);
    void destroyAllObjects(bool keepSurvivors);

    // While a template copy is built, creation and enable hooks wait until the whole copy exists.
    void beginConstruction() { ++constructionDepth_; }
    void endConstruction();

    // Runs a hook; an exception escaping it is written to the log and play goes on.
    template <class F>
    void guarded(const char* where, F&& f);

private:
    friend class GameObject;
    friend class Component;

    void registerComponent(Component& c);
    // Something became active or enabled, or was made: the next first-frame step looks again.
    void requestStartScan() { startScanNeeded_ = true; }
    // `c` is made, or became active and enabled: it joins the step lists (and waits for its first-frame
    // hook). Leaving them costs nothing: a step list drops what it finds inactive when it comes to it.
    void componentActivated(Component& c);
    void notifyCreated(Component& c);
    void adoptRoot(std::unique_ptr<GameObject> object);
    std::unique_ptr<GameObject> releaseRoot(GameObject& object);
    void bury(std::unique_ptr<GameObject> object);
    void bury(std::unique_ptr<Component> component);
    void runStartHooks(std::uint64_t firstNewSequence);
    void runUpdates(bool late);
    void finishFrame();
    static void logHookException(const char* where, const char* what);

    std::vector<std::unique_ptr<GameObject>> roots_;
    std::vector<Component*> components_;
    // Components with a per-frame (late) step that were active and enabled when last looked at, in
    // creation order; pooled, inactive objects are not in them.
    std::vector<Component*> updaters_;
    std::vector<Component*> lateUpdaters_;
    std::vector<Component*> lateOrder_;
    std::size_t updateCursor_ = 0;  // where the per-frame step is in updaters_ while it runs
    bool updating_ = false;
    // Components that may be due for their first-frame hook: made, activated or enabled since.
    std::vector<Component*> startQueue_;
    std::vector<Component*> startPending_;
    bool startScanNeeded_ = true;           // a component may be waiting for its first-frame hook
    bool compactionNeeded_ = false;         // the lists above hold something destroyed or step-less
    std::vector<std::unique_ptr<GameObject>> buriedObjects_;
    std::vector<std::unique_ptr<Component>> buriedComponents_;
    std::vector<GameObject*> pendingObjects_;
    std::vector<std::shared_ptr<struct LifeToken>> pendingObjectLives_;
    std::vector<Component*> pendingComponents_;
    std::vector<std::shared_ptr<struct LifeToken>> pendingComponentLives_;
    std::vector<Component*> constructionQueue_;
    int constructionDepth_ = 0;
    std::uint64_t nextSequence_ = 1;

    RoutineScheduler routines_;
    std::unique_ptr<Input> input_;
    std::unique_ptr<AudioBackend> audio_;
    std::unique_ptr<Ads> ads_;
    std::unique_ptr<SceneManager> scenes_;
    Renderer* renderer_ = nullptr;
    std::vector<std::function<void()>> pumps_;

    double clock_ = 0.0;
    float time_ = 0.f;
    float deltaTime_ = 0.f;
    double unscaledDeltaTime_ = 0.0;
    float timeScale_ = 1.f;
    double realtime_ = 0.0;
    std::int64_t frame_ = -1;
    bool inFrame_ = false;
    bool endOfFrameReached_ = false;
    bool quitRequested_ = false;
    Vec2 screenSize_{1080.f, 1920.f};
    Engine* previous_ = nullptr;
    std::uint64_t id_ = 0;
};

template <class F>
void Engine::guarded(const char* where, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        logHookException(where, e.what());
    } catch (...) {
        logHookException(where, "unknown exception");
    }
}

}  // namespace hx
