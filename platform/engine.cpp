#include "platform/engine.h"

#include <algorithm>
#include <stdexcept>

#include "platform/ads.h"
#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/collider.h"
#include "platform/content_manifest.h"
#include "platform/game_object.h"
#include "platform/http_client.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/renderer.h"
#include "platform/scene_manager.h"
#include "platform/ui/canvas.h"

namespace hx {
namespace {
// The one global: the engine that game code reaches. Everything that belongs to a run hangs off it.
Engine* gCurrent = nullptr;
}  // namespace

Engine::Engine()
    : input_(std::make_unique<Input>(*this)),
      audio_(std::make_unique<RecordingAudioBackend>()),
      ads_(std::make_unique<RecordingAds>()),
      scenes_(std::make_unique<SceneManager>(*this)),
      random_(std::random_device{}()),
      manifest_(std::make_unique<ContentManifest>()) {
    // Engines nest like a stack: the destructor puts the previous one back, so they must be
    // destroyed in reverse order of creation. The member initialisers above still ran with the
    // older engine, or none, as current.
    previous_ = gCurrent;
    gCurrent = this;
}

Engine::~Engine() {
    // Objects go first, while this engine is current and its services exist, because their
    // onDisable and onDestroy hooks may use both. The current pointer is put back last for the
    // same reason: run states may still ask for it as they are cleared.
    destroyAllObjects(false);
    finishFrame();
    buriedObjects_.clear();
    buriedComponents_.clear();
    http_.reset();
    runStates_.clear();
    gCurrent = previous_;
}

void Engine::applicationPaused(bool paused) {
    // A hook may create or destroy components: walk a copy, and skip what went meanwhile.
    const std::vector<Component*> listening = components_;
    for (Component* c : listening) {
        if (std::find(components_.begin(), components_.end(), c) == components_.end()) continue;
        if (c->destroyed() || !c->isActiveAndEnabled()) continue;
        guarded("onApplicationPause", [&] { c->onApplicationPause(paused); });
    }
}

Engine& Engine::current() {
    if (!gCurrent) throw std::logic_error("no engine exists");
    return *gCurrent;
}
Engine* Engine::currentOrNull() { return gCurrent; }

SingletonSlot& Engine::singletonSlot(std::type_index type) {
    auto& slot = singletons_[type];
    // The slot lives on the heap, so a reference handed out earlier stays good when the map grows.
    if (!slot) slot = std::make_unique<SingletonSlot>();
    return *slot;
}

HttpClient& Engine::http() {
    // Made on first use; frame polls the client only once it exists.
    if (!http_) http_.reset(new HttpClient());
    return *http_;
}

void Engine::removeRaycaster(PointerRaycaster* r) { std::erase(raycasters_, r); }

namespace {
// Keeps a typed list in creation order, so that walking it visits components as the engine made them.
template <class T>
void insertByCreation(std::vector<T*>& list, T* c) {
    // With 3 and 7 in the list, component 5 goes between them, so one that was switched off and on
    // again returns to its old place.
    auto at = std::upper_bound(list.begin(), list.end(), c,
                               [](const T* a, const T* b) { return a->sequence() < b->sequence(); });
    list.insert(at, c);
}
}  // namespace

void Engine::joinList(Component& c) {
    if (c.listed_) return;
    c.listed_ = c.kind() != Component::Kind::Plain;
    switch (c.kind()) {
        case Component::Kind::Plain:
            return;
        case Component::Kind::Camera:
            insertByCreation(cameras_, static_cast<Camera*>(&c));
            return;
        case Component::Kind::Collider:
            insertByCreation(colliders_, static_cast<BoxCollider2D*>(&c));
            return;
        case Component::Kind::Sprite:
        case Component::Kind::Tilemap:
        case Component::Kind::Label:
        case Component::Kind::Particles:
            insertByCreation(drawables_, &c);
            return;
        case Component::Kind::Canvas:
            // Canvases are appended in the order they were switched on, unlike the lists above.
            canvases_.push_back(static_cast<ui::Canvas*>(&c));
            return;
    }
}

void Engine::leaveList(Component& c) {
    if (!c.listed_) return;
    c.listed_ = false;
    switch (c.kind()) {
        case Component::Kind::Plain:
            return;
        case Component::Kind::Camera:
            std::erase(cameras_, static_cast<Camera*>(&c));
            return;
        case Component::Kind::Collider:
            std::erase(colliders_, static_cast<BoxCollider2D*>(&c));
            return;
        case Component::Kind::Sprite:
        case Component::Kind::Tilemap:
        case Component::Kind::Label:
        case Component::Kind::Particles:
            std::erase(drawables_, &c);
            return;
        case Component::Kind::Canvas:
            std::erase(canvases_, static_cast<ui::Canvas*>(&c));
            return;
    }
}

void Engine::enableHook(Component& c) {
    // Set before the hook runs: if onEnable disables its own component, setEnabled must see the
    // flag to deliver the matching onDisable.
    c.enableNotified_ = true;
    joinList(c);
    guarded("onEnable", [&] { c.onEnable(); });
}

void Engine::disableHook(Component& c) {
    // Cleared before the hook, so that a component destroying itself in onDisable does not get the
    // hook a second time. It leaves its typed list afterwards and can still be found there while
    // the hook runs.
    c.enableNotified_ = false;
    guarded("onDisable", [&] { c.onDisable(); });
    leaveList(c);
}

void Engine::setAudioBackend(std::unique_ptr<AudioBackend> backend) {
    // Null is ignored, so the back end already in place stays.
    if (backend) audio_ = std::move(backend);
}

void Engine::setAds(std::unique_ptr<Ads> ads) {
    if (ads) ads_ = std::move(ads);
}

void Engine::logHookException(const char* where, const char* what) {
    Log::write(LogType::Exception, std::string("exception in ") + where + ": " + what, Log::captureStackTrace(2));
}

void Engine::adoptRoot(std::unique_ptr<GameObject> object) {
    object->parent_ = nullptr;
    roots_.push_back(std::move(object));
}

std::unique_ptr<GameObject> Engine::releaseRoot(GameObject& object) {
    auto it = std::find_if(roots_.begin(), roots_.end(), [&](auto& r) { return r.get() == &object; });
    // Null means the object is not a root; otherwise ownership passes to the caller.
    if (it == roots_.end()) return nullptr;
    auto owned = std::move(*it);
    roots_.erase(it);
    return owned;
}

void Engine::registerComponent(Component& c) {
    c.sequence_ = nextSequence_++;
    components_.push_back(&c);
    startScanNeeded_ = true;
    // While a template is being built, hooks wait in the queue, since onCreate may look for
    // siblings or children that are not there yet.
    if (constructionDepth_ > 0) {
        constructionQueue_.push_back(&c);
    } else {
        notifyCreated(c);
    }
}

void Engine::notifyCreated(Component& c) {
    if (c.destroyed() || c.created_) return;
    c.created_ = true;
    startScanNeeded_ = true;
    componentActivated(c);
    guarded("onCreate", [&] { c.onCreate(); });
    // Everything is checked again because onCreate may have destroyed or disabled the component,
    // or switched it off and on, in which case onEnable has already been delivered.
    if (!c.destroyed() && c.isActiveAndEnabled() && !c.enableNotified_) enableHook(c);
}

void Engine::endConstruction() {
    // Nested builds just lower the depth; the outermost one delivers the hooks. The queue is moved
    // out first, so a hook that builds another template fills a fresh queue instead of the one
    // being walked.
    if (--constructionDepth_ > 0) return;
    auto queue = std::move(constructionQueue_);
    constructionQueue_.clear();
    for (auto* c : queue) notifyCreated(*c);
}

void Engine::bury(std::unique_ptr<GameObject> object) {
    compactionNeeded_ = true;
    if (object) buriedObjects_.push_back(std::move(object));
}
void Engine::bury(std::unique_ptr<Component> component) {
    compactionNeeded_ = true;
    if (component) buriedComponents_.push_back(std::move(component));
}

namespace {
// Marks an object, its components and everything below it dead (their leaving hooks have run), and
// lowers firstDead to the earliest creation number among the components it marks.
void tearDown(Engine& engine, GameObject& object, std::uint64_t& firstDead) {
    object.lifeToken()->alive = false;
    for (auto& c : object.components()) {
        if (!c->lifeToken()->alive) continue;
        engine.routines().stopAllOf(c.get());
        c->lifeToken()->alive = false;
        firstDead = std::min(firstDead, c->sequence());
    }
    for (std::size_t i = 0; i < object.childCount(); ++i) tearDown(engine, *object.child(i), firstDead);
}
}  // namespace

void Engine::destroyNow(GameObject& object) {
    if (object.destroyed()) return;
    // Hooks first (the object is still whole while they run), then everything is marked dead.
    std::vector<GameObject*> all{&object};
    object.collectDescendants(all, true);
    for (auto* o : all) {
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            if (c->destroyed()) continue;
            routines_.stopAllOf(c);
            if (c->enableNotified_) disableHook(*c);
            if (c->created_) guarded("onDestroy", [&] { c->onDestroy(); });
        }
    }
    if (object.destroyed()) return;  // a hook destroyed it already
    tearDown(*this, object, firstDeadSequence_);
    std::unique_ptr<GameObject> owned = object.parent_ ? object.parent_->detachChild(object) : releaseRoot(object);
    bury(std::move(owned));
}

void Engine::destroyNow(Component& c) {
    if (c.destroyed()) return;
    routines_.stopAllOf(&c);
    if (c.enableNotified_) disableHook(c);
    if (c.created_) guarded("onDestroy", [&] { c.onDestroy(); });
    if (c.destroyed()) return;
    c.life_->alive = false;
    firstDeadSequence_ = std::min(firstDeadSequence_, c.sequence_);
    bury(c.owner_->detachComponent(c));
}

void Engine::destroyAtEndOfFrame(GameObject& object) {
    pendingObjects_.push_back(&object);
    // The token sits at the same index as the pointer and tells finishFrame whether the object
    // still lives. An object requested twice is destroyed once, as its token is dead by the second
    // entry.
    pendingObjectLives_.push_back(object.lifeToken());
}

void Engine::destroyAtEndOfFrame(Component& component) {
    pendingComponents_.push_back(&component);
    pendingComponentLives_.push_back(component.lifeToken());
}

void Engine::destroyAllObjects(bool keepSurvivors) {
    // Roots are gathered first because destroyNow removes them from roots_ while it works. A hook
    // may destroy another root in the list, hence the second check below.
    std::vector<GameObject*> doomed;
    for (auto& r : roots_)
        if (!keepSurvivors || !r->survivesSceneLoad()) doomed.push_back(r.get());
    for (auto* o : doomed) {
        if (!o->destroyed()) destroyNow(*o);
    }
}

namespace {
bool earlier(const Component* a, std::uint64_t sequence);
}  // namespace

void Engine::componentActivated(Component& c) {
    if (!c.created_ || c.destroyed() || !c.isActiveAndEnabled()) return;
    // The same component can be queued several times by repeated switching; runStartHooks removes
    // the duplicates.
    if (!c.started_) startQueue_.push_back(&c);
    auto place = [&](std::vector<Component*>& list) {
        auto pos = std::lower_bound(list.begin(), list.end(), c.sequence_,
                                    [](const Component* x, std::uint64_t s) { return earlier(x, s); });
        return static_cast<std::size_t>(pos - list.begin());
    };
    // Example: the list holds 2, 5 and 9 and the step is on 5 at index 1. Component 3 lands at
    // index 1, so the cursor moves to 2 and 5 does not run twice; 3 waits for the next frame.
    // Component 7 lands at index 2, ahead of the cursor, and is still reached in this frame.
    if (c.hasUpdate_ && !c.inUpdaters_) {
        const std::size_t at = place(updaters_);
        updaters_.insert(updaters_.begin() + static_cast<std::ptrdiff_t>(at), &c);
        c.inUpdaters_ = true;
        // Joining behind the step under way: the step's place moves along with what it is on.
        if (updating_ && at <= updateCursor_) ++updateCursor_;
    }
    // This list needs no cursor correction, because the late step walks a separate copy.
    if (c.hasLateUpdate_ && !c.inLateUpdaters_) {
        const std::size_t at = place(lateUpdaters_);
        lateUpdaters_.insert(lateUpdaters_.begin() + static_cast<std::ptrdiff_t>(at), &c);
        c.inLateUpdaters_ = true;
    }
}

namespace {
bool earlier(const Component* a, std::uint64_t sequence) { return a->sequence() < sequence; }
bool bySequence(const Component* a, const Component* b) { return a->sequence() < b->sequence(); }
}  // namespace

void Engine::runStartHooks(std::uint64_t firstNewSequence) {
    // Only components made, activated or enabled since the last look can be due, in creation order; one
    // that a first-frame hook makes due later in that order starts in the same pass, as in a full walk.
    if (!startScanNeeded_ && startQueue_.empty()) return;
    startScanNeeded_ = false;
    startPending_.swap(startQueue_);
    startQueue_.clear();
    std::sort(startPending_.begin(), startPending_.end(), bySequence);
    startPending_.erase(std::unique(startPending_.begin(), startPending_.end()), startPending_.end());
    std::vector<Component*> later;
    for (std::size_t i = 0; i < startPending_.size(); ++i) {
        Component* c = startPending_[i];
        if (c->destroyed() || c->started_ || !c->created_) continue;
        // If the next number was 41 when the frame began, component 40 may start now and 41 waits.
        if (c->sequence_ >= firstNewSequence) {
            later.push_back(c);  // made during this frame: starts in the next one
            continue;
        }
        // An inactive component is dropped here; componentActivated queues it again when it is
        // switched on.
        if (!c->isActiveAndEnabled()) continue;
        c->started_ = true;
        guarded("onStart", [&] { c->onStart(); });
        // If the onStart of component 5 switches on 8 and 3, 8 is inserted ahead and considered in
        // this pass. 3 has been passed, so it goes back to the queue for the next call, which may
        // be the one opening the late step.
        for (Component* q : startQueue_) {
            if (q->sequence_ > c->sequence_) {
                auto pos = std::upper_bound(startPending_.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                            startPending_.end(), q, bySequence);
                startPending_.insert(pos, q);
            } else {
                later.push_back(q);
            }
        }
        startQueue_.clear();
    }
    startPending_.clear();
    startQueue_.insert(startQueue_.end(), later.begin(), later.end());
}

void Engine::runFrameSteps() {
    updating_ = true;
    for (updateCursor_ = 0; updateCursor_ < updaters_.size(); ++updateCursor_) {
        Component* c = updaters_[updateCursor_];
        if (!c->hasUpdate_ || c->destroyed() || !c->isActiveAndEnabled()) {
            c->inUpdaters_ = false;  // back when it is active and enabled again
            updaters_.erase(updaters_.begin() + static_cast<std::ptrdiff_t>(updateCursor_));
            // Stepping back makes up for the loop's increment, which would otherwise skip the
            // component that slid into this place.
            --updateCursor_;
            continue;
        }
        // A component that has not started keeps its place in the list but gets no update before
        // its onStart.
        if (!c->started_) continue;
        guarded("update", [&] { c->update(); });
    }
    updating_ = false;
}

void Engine::runLateSteps(std::uint64_t firstNewSequence) {
    // A component switched on during steps 3 and 4 is active in step 5 and has its late step in this
    // frame, as every active component does; one that never started gets its first-frame hook first
    // (a window shown for the first time during another component's step holds the clock at once).
    runStartHooks(firstNewSequence);
    // Chosen when step 5 begins.
    lateOrder_.clear();
    std::erase_if(lateUpdaters_, [](Component* c) {
        if (c->hasLateUpdate_ && !c->destroyed() && c->isActiveAndEnabled()) return false;
        c->inLateUpdaters_ = false;
        return true;
    });
    for (Component* c : lateUpdaters_)
        if (c->started_) lateOrder_.push_back(c);
    // Creation order within one place; std::sort keeps the frame free of allocations.
    std::sort(lateOrder_.begin(), lateOrder_.end(), [](Component* a, Component* b) {
        // The place outranks age: component 9 in an earlier place runs before component 4 in a
        // later one.
        if (a->lateStep_ != b->lateStep_) return a->lateStep_ < b->lateStep_;
        return a->sequence_ < b->sequence_;
    });
    for (auto* c : lateOrder_) {
        // An earlier late step may have disabled or destroyed this one since the order was chosen.
        if (!c->isActiveAndEnabled()) continue;
        guarded("lateUpdate", [&] { c->lateUpdate(); });
    }
}

void Engine::finishFrame() {
    for (std::size_t i = 0; i < pendingObjects_.size(); ++i)
        if (pendingObjectLives_[i]->alive) destroyNow(*pendingObjects_[i]);
    pendingObjects_.clear();
    pendingObjectLives_.clear();
    for (std::size_t i = 0; i < pendingComponents_.size(); ++i)
        if (pendingComponentLives_[i]->alive) destroyNow(*pendingComponents_[i]);
    pendingComponents_.clear();
    pendingComponentLives_.clear();

    if (scenes_) scenes_->performPendingLoad();

    if (compactionNeeded_) {
        compactionNeeded_ = false;
        // The component lists are in creation order, and nothing in them made before the earliest
        // component that died since the last compaction can be dead: only their tails are looked at
        // (a board's short-lived effects die young, behind thousands of long-lived cells).
        const auto dead = [](Component* c) { return c->destroyed(); };
        for (auto* list : {&components_, &updaters_, &lateUpdaters_}) {
            auto from = std::lower_bound(list->begin(), list->end(), firstDeadSequence_, earlier);
            list->erase(std::remove_if(from, list->end(), dead), list->end());
        }
        firstDeadSequence_ = std::numeric_limits<std::uint64_t>::max();
        std::erase_if(startQueue_, [](Component* c) { return c->destroyed(); });
        std::erase_if(constructionQueue_, [](Component* c) { return c->destroyed(); });
    }
    buriedComponents_.clear();
    buriedObjects_.clear();
}

void Engine::frame(double dt) {
    // Frame 0 leaves both clocks alone, though deltaTime_ still carries its step. After that, a dt
    // of 0.02 at a time scale of 0.5 adds 0.01 to clock_ and 0.02 to realtime_.
    if (frame_ >= 0) clock_ += dt * static_cast<double>(timeScale_);
    ++frame_;
    time_ = static_cast<float>(clock_);
    deltaTime_ = static_cast<float>(dt * static_cast<double>(timeScale_));
    unscaledDeltaTime_ = dt;
    if (frame_ > 0) realtime_ += dt;
    inFrame_ = true;
    endOfFrameReached_ = false;
    // Read before the pumps and input run, so components they make also count as new.
    const std::uint64_t firstNewSequence = nextSequence_;  // made during this frame: start next frame

    for (auto& pump : pumps_) guarded("frame pump", pump);
    if (http_) guarded("network transfers", [&] { http_->poll(); });
    input_->processFrame();                                               // (1)
    runStartHooks(firstNewSequence);                                      // (2)
    runFrameSteps();                                                      // (3)
    routines_.runDue(frame_, time_);                                      // (4)
    runLateSteps(firstNewSequence);                                       // (5)
    if (renderer_) guarded("render", [&] { renderer_->render(*this); });  // (6)
    endOfFrameReached_ = true;
    routines_.runEndOfFrame(frame_);
    // Sound takes the unscaled step and so keeps advancing when the time scale is 0.
    audio_->update(dt);

    // Last, when none of the step walks is under way and storage can be freed.
    finishFrame();
    inFrame_ = false;
}

}  // namespace hx
