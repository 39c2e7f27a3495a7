#pragma once
// A template is a description of an object tree: a name and a builder that adds the components and
// children. Every copy is built anew from it, so a copy never shares state with an earlier one (a puzzle
// restarted from its template starts exactly as the first time). Hooks of the copy's components run once
// the whole copy is built, so a creation hook can already find its siblings and children.

#include <functional>
#include <string>

#include "platform/game_object.h"

namespace hx {

class ObjectTemplate {
public:
    using Builder = std::function<void(GameObject& root)>;

    ObjectTemplate() = default;
    ObjectTemplate(std::string name, Builder builder) : name_(std::move(name)), builder_(std::move(builder)) {}

    const std::string& name() const { return name_; }
    explicit operator bool() const { return static_cast<bool>(builder_); }

    GameObject& instantiate(GameObject* parent = nullptr) const { return instantiate(Vec3{}, 0.f, parent); }
    GameObject& instantiate(Vec3 position, float rotationZ, GameObject* parent = nullptr) const {
        Engine::ConstructionGuard construction(Engine::current());
        GameObject& root = GameObject::create(name_, parent);
        root.transform().setPosition(position);
        root.transform().setRotationZ(rotationZ);
        if (builder_) builder_(root);
        return root;
    }

private:
    std::string name_;
    Builder builder_;
};

}  // namespace hx
