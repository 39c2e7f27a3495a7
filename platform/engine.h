#pragma once
// The engine: owns every object, the game clock, the routines and the frame loop, and everything else that
// belongs to one run of the game: the single-instance slots, the random source, the data folder, the way
// addresses open and the pointer's picture is set, the HTTP client, the content manifest, the small state
// of services that lasts a run (runState: settings, hooks, the frame's labels, ...), and typed lists of
// the cameras, colliders, drawn components and canvases that are active. One engine exists at a time (the
// game makes one in main, each test makes its own) and Engine::current() reaches it; a fresh engine is a
// fresh game.
//
// One frame, in this order (docs/engine.md):
//   advance the clock, (1) input events, (2) first-frame hooks, (3) per-frame steps, (4) due routines,
//   (5) late per-frame steps, (6) drawing, end-of-frame routines; then end-of-frame removals and a
//   requested scene load.

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/math.h"
#include "platform/ref.h"
#include "platform/routine_scheduler.h"

namespace hx {

class GameObject;
class Component;
class Input;
class Ads;
class AudioBackend;
class Renderer;
class SceneManager;
class Camera;
class BoxCollider2D;
class ContentManifest;
class HttpClient;
class PointerRaycaster;
namespace ui {
class Canvas;
}

// The state of one single-instance holder (hx::Singleton<T>), one per type and engine.
struct SingletonSlot {
    bool m_ShuttingDown = false;  // set once the instance was destroyed; never cleared in this run
    std::mutex m_Lock;            // guards the creation of the instance
    Ref<Component> m_Instance;
};

// The places in the late step (step 5), in the order they run. Components keep creation order within
// one place.
enum class LateStep : int {
    Normal = 0,
    // The main scene's heads-up display copies texts and pictures to the screen after everything else,
    // so a window opened in this frame is drawn with its message.
    Hud = 2000,
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine made last and still alive (a test may make one inside another; the inner one is current
    // until it goes).
    static Engine& current();
    static Engine* currentOrNull();

    // Runs one frame whose unscaled step is dt seconds.
    void frame(double dt);
    void requestQuit() { quitRequested_ = true; }
    // A platform that cannot end the program (a browser page) hands the quit on and takes it back.
    void clearQuitRequest() { quitRequested_ = false; }
    // Told by the window or the page when the game goes away (true) or comes back (false): every active
    // and enabled component's onApplicationPause hears it, in creation order.
    void applicationPaused(bool paused);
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
    // Called at the start of every frame, before input. A pump may queue input (a scripted player); it
    // never runs a step of the frame itself.
    void addFramePump(std::function<void()> pump) { pumps_.push_back(std::move(pump)); }

    // --- what belongs to this run ---
    SingletonSlot& singletonSlot(std::type_index type);
    // The random source; seeded from the system unless seedRandom is called.
    std::mt19937& randomSource() { return random_; }
    void seedRandom(std::uint32_t seed) { random_.seed(seed); }
    // The player's data folder set for this run (--data-dir); empty: the default from the environment.
    // A copy taken under a lock: a reporting thread may read it while the main thread sets it.
    std::string dataFolder() const {
        std::lock_guard lock(dataFolderLock_);
        return dataFolder_;
    }
    void setDataFolder(std::string folder) {
        std::lock_guard lock(dataFolderLock_);
        dataFolder_ = std::move(folder);
    }
    // The system's way of opening an address; empty without a window (see platform/open_address.h).
    std::function<bool(const std::string& url, std::string* error)>& addressOpener() { return addressOpener_; }
    // The window's way of setting the pointer's picture; empty without a window.
    std::function<bool(const std::string& picture, Vec2i hotspot)>& pointerPictureSetter() { return pointerPicture_; }
    // State of an engine-layer service that lasts as long as this run (made on first use, freed with
    // the engine), such as the clip cache.
    // Safe to ask from any thread; the state itself guards what other threads may touch.
    template <class T>
    T& runState() {
        std::lock_guard lock(runStatesLock_);
        auto& state = runStates_[typeid(T)];
        if (!state) state = std::make_shared<T>();
        return *static_cast<T*>(state.get());
    }
    // The names of the pictures and sounds of the content (ContentManifest::shared()); empty until the
    // executable or the test loads it.
    ContentManifest& contentManifest() { return *manifest_; }
    // The HTTP client, made on first use; from then on its transfers advance at the start of every frame.
    HttpClient& http();
    bool hasHttp() const { return http_ != nullptr; }

    // Active cameras, colliders, drawn components (sprites, tile maps, labels, particles) in creation
    // order; active canvases in the order they became active; interface raycasters, first asked first.
    const std::vector<Camera*>& cameras() const { return cameras_; }
    const std::vector<BoxCollider2D*>& colliders() const { return colliders_; }
    const std::vector<Component*>& drawables() const { return drawables_; }
    const std::vector<ui::Canvas*>& canvases() const { return canvases_; }
    const std::vector<PointerRaycaster*>& raycasters() const { return raycasters_; }
    void addRaycaster(PointerRaycaster* r) { raycasters_.push_back(r); }
    void removeRaycaster(PointerRaycaster* r);

    // --- objects ---
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
    // Every live component, in creation order.
    const std::vector<Component*>& components() const { return components_; }
    void destroyAtEndOfFrame(GameObject& object);
    void destroyAtEndOfFrame(Component& component);
    void destroyNow(GameObject& object);
    void destroyNow(Component& component);
    void destroyAllObjects(bool keepSurvivors);

    // While a template copy is built, creation and enable hooks wait until the whole copy exists; they
    // run when the outermost guard ends, also when the build throws.
    class ConstructionGuard {
    public:
        explicit ConstructionGuard(Engine& engine) : engine_(engine) { ++engine_.constructionDepth_; }
        ~ConstructionGuard() { engine_.endConstruction(); }
        ConstructionGuard(const ConstructionGuard&) = delete;
        ConstructionGuard& operator=(const ConstructionGuard&) = delete;

    private:
        Engine& engine_;
    };

    // Runs a hook; an exception escaping it is written to the log and play goes on.
    template <class F>
    void guarded(const char* where, F&& f);

private:
    friend class GameObject;
    friend class Component;

    void registerComponent(Component& c);
    void endConstruction();
    // The component became active and enabled (joins its typed list before its onEnable), or stopped
    // being so (leaves after its onDisable).
    void enableHook(Component& c);
    void disableHook(Component& c);
    void joinList(Component& c);
    void leaveList(Component& c);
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
    void runFrameSteps();                               // (3)
    void runLateSteps(std::uint64_t firstNewSequence);  // (5)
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
    bool startScanNeeded_ = true;    // a component may be waiting for its first-frame hook
    bool compactionNeeded_ = false;  // the lists above hold something destroyed or step-less
    // The earliest creation number of a component destroyed since the lists were last compacted.
    std::uint64_t firstDeadSequence_ = std::numeric_limits<std::uint64_t>::max();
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

    std::unordered_map<std::type_index, std::unique_ptr<SingletonSlot>> singletons_;
    std::mt19937 random_;
    mutable std::mutex dataFolderLock_;
    std::string dataFolder_;
    std::function<bool(const std::string&, std::string*)> addressOpener_;
    std::function<bool(const std::string&, Vec2i)> pointerPicture_;
    std::mutex runStatesLock_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> runStates_;
    std::unique_ptr<ContentManifest> manifest_;
    std::unique_ptr<HttpClient> http_;
    std::vector<Camera*> cameras_;
    std::vector<BoxCollider2D*> colliders_;
    std::vector<Component*> drawables_;
    std::vector<ui::Canvas*> canvases_;
    std::vector<PointerRaycaster*> raycasters_;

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
