/*
 * Keeps the scene tree: each object owns its children and components, while roots are owned by the
 * engine. Creating and reparenting hand ownership over as unique_ptr, so an object sits in one
 * list at a time. The effective active flag is cached per object and pushed down the tree whenever
 * an active flag or a parent changes, which is also when enable and disable hooks run.
 */
#include "platform/game_object.h"

#include <algorithm>

namespace hx {

GameObject::GameObject(Engine& engine, std::string name) : engine_(engine), name_(std::move(name)) {}

GameObject::~GameObject() = default;

GameObject& GameObject::create(std::string name, GameObject* parent) {
    auto& engine = Engine::current();
    std::unique_ptr<GameObject> object(new GameObject(engine, std::move(name)));
    // Taken before the pointer is moved away, since the new owner keeps the object and the caller
    // gets only this reference.
    GameObject& ref = *object;
    if (parent) {
        object->parent_ = parent;
        // A new object has activeSelf_ true, so its effective state is simply its parent's.
        object->activeInHierarchy_ = parent->activeInHierarchy_;
        parent->adoptChild(std::move(object));
    } else {
        engine.adoptRoot(std::move(object));
    }
    return ref;
}

GameObject* GameObject::find(std::string_view name, bool includeInactive) {
    auto& engine = Engine::current();
    for (auto& root : engine.roots()) {
        if (root->destroyed()) continue;
        if ((includeInactive || root->activeInHierarchy_) && root->name_ == name) return root.get();
        if (auto* found = root->findChild(name, includeInactive)) {
            if (includeInactive || found->activeInHierarchy_) return found;
        }
    }
    return nullptr;
}

// Searches depth first, a child before its own descendants. A skipped child hides its whole
// subtree, even from an exact name match below it.
GameObject* GameObject::findChild(std::string_view name, bool includeInactive) const {
    for (auto& child : children_) {
        if (child->destroyed() || (!includeInactive && !child->activeInHierarchy_)) continue;
        if (child->name_ == name) return child.get();
        if (auto* found = child->findChild(name, includeInactive)) return found;
    }
    return nullptr;
}

std::vector<GameObject*> GameObject::children() const {
    std::vector<GameObject*> out;
    out.reserve(children_.size());
    for (auto& c : children_) out.push_back(c.get());
    return out;
}

void GameObject::collectDescendants(std::vector<GameObject*>& out, bool includeInactive) const {
    for (auto& child : children_) {
        if (child->destroyed() || (!includeInactive && !child->activeInHierarchy_)) continue;
        out.push_back(child.get());
        child->collectDescendants(out, includeInactive);
    }
}

void GameObject::setDontDestroyOnLoad() {
    // Only whole root objects survive a scene load, as the child of a dying parent could not.
    GameObject* root = this;
    while (root->parent_) root = root->parent_;
    root->dontDestroyOnLoad_ = true;
}

void GameObject::attach(std::unique_ptr<Component> c) {
    // The owner is set before the engine is told of the component, so registration can already
    // reach its object.
    c->owner_ = this;
    Component& ref = *c;
    components_.push_back(std::move(c));
    engine_.registerComponent(ref);
}

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    refreshActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

void GameObject::refreshActiveInHierarchy(bool parentActive) {
    bool now = parentActive && activeSelf_;
    // Descendants depend on this object only through this flag, so when it is unchanged the
    // subtree needs no visit.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    if (now) engine_.requestStartScan();
    // Indexed, with the size read again each turn, because a hook may add components and a
    // reallocation would invalidate iterators.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (!c->created_ || c->destroyed()) continue;
        if (now && c->enabled_) engine_.componentActivated(*c);
        if (now && c->enabled_ && !c->enableNotified_) {
            engine_.enableHook(*c);
        } else if (!now && c->enableNotified_) {
            engine_.routines().stopAllOf(c);  // routines end when their object is deactivated
            engine_.disableHook(*c);
        }
    }
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->refreshActiveInHierarchy(now);
}

void GameObject::setParent(GameObject* parent) {
    if (parent == parent_) return;
    for (auto* p = parent; p; p = p->parent_)
        if (p == this) return;  // refuses to make a cycle
    // Detaching clears parent_ and passes ownership here; a null result means nothing was moved.
    std::unique_ptr<GameObject> self = parent_ ? parent_->detachChild(*this) : engine_.releaseRoot(*this);
    if (!self) return;
    parent_ = parent;
    if (parent) {
        parent->adoptChild(std::move(self));
    } else {
        engine_.adoptRoot(std::move(self));
    }
    // Runs once the object is in its new place, so hooks see the new parent. An active object
    // moved under an inactive one is disabled here.
    refreshActiveInHierarchy(parent ? parent->activeInHierarchy_ : true);
}

// Leaves parent_ alone; callers set it themselves.
void GameObject::adoptChild(std::unique_ptr<GameObject> child) {
    child->placeHint_ = static_cast<std::uint32_t>(std::min<std::size_t>(children_.size(), UINT32_MAX));
    children_.push_back(std::move(child));
}

std::unique_ptr<GameObject> GameObject::detachChild(GameObject& child) {
    // Children are only ever added at the end, so a child sits at its place hint or, when siblings before
    // it have gone since, a little below it: the pool's previews moving in and out of a puzzle's thousand
    // blocks are found at once instead of after a walk through the list.
    if (children_.empty()) return nullptr;
    // With A, B, C at hints 0, 1, 2 and A removed, C's hint 2 is clamped to 1, where it now sits;
    // B starts at 1 and is found one step down at 0.
    std::size_t i = std::min<std::size_t>(child.placeHint_, children_.size() - 1);
    while (children_[i].get() != &child) {
        // Checked before the decrement, as an unsigned index would wrap below zero.
        if (i == 0) return nullptr;
        --i;
    }
    auto owned = std::move(children_[i]);
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(i));
    owned->parent_ = nullptr;
    return owned;
}

std::unique_ptr<Component> GameObject::detachComponent(Component& c) {
    auto it = std::find_if(components_.begin(), components_.end(), [&](auto& p) { return p.get() == &c; });
    if (it == components_.end()) return nullptr;
    auto owned = std::move(*it);
    components_.erase(it);
    return owned;
}

// An object goes to the engine it was created in, a component to whichever engine is current at
// the call.
void destroy(GameObject& object) { object.engine_.destroyAtEndOfFrame(object); }
void destroy(Component& component) { Engine::current().destroyAtEndOfFrame(component); }
void destroyImmediate(GameObject& object) { object.engine_.destroyNow(object); }
void destroyImmediate(Component& component) { Engine::current().destroyNow(component); }

}  // namespace hx
