#pragma once
// Scene objects: a name, an active flag, a parent and ordered children, a transform and components.
// Root objects belong to the engine, children to their parent, components to their object.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/component.h"
#include "platform/engine.h"
#include "platform/ref.h"
#include "platform/transform.h"

namespace hx {

class GameObject {
public:
    // Creates an active object under `parent` (a root object when null), in the current engine.
    static GameObject& create(std::string name, GameObject* parent = nullptr);
    // The first object of that name in hierarchy order; inactive objects only when asked.
    static GameObject* find(std::string_view name, bool includeInactive = false);

    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    GameObject* parent() const { return parent_; }
    // Moves this object under another parent (null: a root), keeping its local transform.
    void setParent(GameObject* parent);
    std::vector<GameObject*> children() const;
    std::size_t childCount() const { return children_.size(); }
    GameObject* child(std::size_t i) const { return children_[i].get(); }
    // A direct or deeper child by name, in hierarchy order.
    GameObject* findChild(std::string_view name, bool includeInactive = true) const;

    bool destroyed() const { return !life_->alive; }
    bool survivesSceneLoad() const { return dontDestroyOnLoad_; }
    void setDontDestroyOnLoad();
    const std::shared_ptr<LifeToken>& lifeToken() const { return life_; }

    template <class T, class... Args>
    T& addComponent(Args&&... args);

    template <class T>
    T* getComponent() const;
    template <class T>
    std::vector<T*> getComponents() const;
    // This object and its children, depth first in hierarchy order.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    // This object and its parents, nearest first.
    template <class T>
    T* getComponentInParent() const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class Engine;
    friend class Component;
    friend void destroy(GameObject&);
    friend void destroyImmediate(GameObject&);
    GameObject(Engine& engine, std::string name);
    void attach(std::unique_ptr<Component> c);
    void refreshActiveInHierarchy(bool parentActive);
    void collectDescendants(std::vector<GameObject*>& out, bool includeInactive) const;
    std::unique_ptr<Component> detachComponent(Component& c);
    std::unique_ptr<GameObject> detachChild(GameObject& child);
    void adoptChild(std::unique_ptr<GameObject> child);

    Engine& engine_;
    std::string name_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool dontDestroyOnLoad_ = false;
    std::uint32_t placeHint_ = 0;  // where it was put in its parent's children; it only moves down from there
    GameObject* parent_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Transform transform_{*this};
    std::shared_ptr<LifeToken> life_ = std::make_shared<LifeToken>();
};

// Removes an object (with its children and components) at the end of the frame.
void destroy(GameObject& object);
void destroy(Component& component);
// Removes it at once: hooks run now and lookups no longer find it.
void destroyImmediate(GameObject& object);
void destroyImmediate(Component& component);

// The first active component of type T in the loaded scenes, in hierarchy order.
template <class T>
T* findObjectOfType();

// ---- template definitions ----

template <class T, class... Args>
T& GameObject::addComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from hx::Component");
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    attach(std::move(c));
    return ref;
}

template <class T>
T* GameObject::getComponent() const {
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed()) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::getComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed()) out.push_back(t);
    return out;
}

template <class T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = getComponent<T>()) return t;
    for (auto& child : children_)
        if (auto* t = child->template getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<GameObject*> all;
    if (includeInactive || activeInHierarchy_) {
        all.push_back(const_cast<GameObject*>(this));
        collectDescendants(all, includeInactive);
    }
    std::vector<T*> out;
    for (auto* o : all)
        for (auto* t : o->template getComponents<T>()) out.push_back(t);
    return out;
}

template <class T>
T* GameObject::getComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (auto* t = o->template getComponent<T>()) return t;
    return nullptr;
}

template <class T>
T* findObjectOfType() {
    for (auto& root : Engine::current().roots())
        if (auto* t = root->template getComponentInChildren<T>(false)) return t;
    return nullptr;
}

}  // namespace hx
