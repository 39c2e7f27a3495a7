#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace hx::ui {
namespace {

bool isHandler(const Component& c) {
    return !dynamic_cast<const RectTransform*>(&c) && !dynamic_cast<const Graphic*>(&c) &&
           !dynamic_cast<const Canvas*>(&c);
}

// The topmost raycast target under `screen` among this object and its descendants (later siblings are
// drawn over earlier ones, children over their parent).
GameObject* hitIn(GameObject& object, Vec2 screen) {
    if (!object.activeInHierarchy()) return nullptr;
    for (std::size_t i = object.childCount(); i-- > 0;) {
        GameObject* child = object.child(i);
        if (child->getComponent<Canvas>()) continue;  // a nested canvas answers on its own
        if (auto* hit = hitIn(*child, screen)) return hit;
    }
    for (auto* g : object.getComponents<Graphic>()) {
        if (!g->raycastTarget || !g->isActiveAndEnabled()) continue;
        auto* rt = g->rectTransform();
        if (rt && rt->screenRect().contains(screen)) return &object;
    }
    return nullptr;
}

}  // namespace

float Canvas::scaleFactor() const {
    if (scaleMode == ScaleMode::ConstantPixelSize) return constantScaleFactor;
    Vec2 s = Engine::current().screenSize();
    if (referenceResolution.x <= 0.f || referenceResolution.y <= 0.f || s.x <= 0.f || s.y <= 0.f) return 1.f;
    float lw = std::log2(s.x / referenceResolution.x), lh = std::log2(s.y / referenceResolution.y);
    float m = std::clamp(matchWidthOrHeight, 0.f, 1.f);
    return std::exp2(lw + (lh - lw) * m);
}

Vec2 Canvas::sizeInUnits() const {
    float f = scaleFactor();
    Vec2 s = Engine::current().screenSize();
    return f > 0.f ? s / f : s;
}

std::vector<Canvas*> Canvas::activeCanvases() {
    std::vector<Canvas*> out;
    for (auto* c : Engine::current().canvases())
        if (c->isActiveAndEnabled()) out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

GameObject* Canvas::raycastAll(Vec2 screen) {
    auto canvases = activeCanvases();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
        Canvas* c = *it;
        if (!c->blocksRaycasts) continue;
        GameObject* hit = hitIn(c->gameObject(), screen);
        if (!hit) continue;
        // The press goes to the nearest object (the hit one or a parent inside the canvas) that carries
        // behaviour of its own, such as a button on the parent of the label that was hit.
        for (GameObject* o = hit; o; o = o->parent()) {
            for (auto* comp : o->getComponents<Component>())
                if (isHandler(*comp)) return o;
            if (o == &c->gameObject()) break;
        }
        return hit;
    }
    return nullptr;
}

// The engine keeps the active canvases in the order they became so. The first one answers the engine's
// raycast for all of them, so that sorting order (not that order) decides which canvas is on top.
GameObject* Canvas::raycast(Vec2 screenPosition) {
    auto& all = Engine::current().canvases();
    auto leader = std::find_if(all.begin(), all.end(), [](Canvas* c) { return c->isActiveAndEnabled(); });
    if (leader == all.end() || *leader != this) return nullptr;
    return raycastAll(screenPosition);
}

void Canvas::onEnable() {
    if (registered_) return;
    registered_ = true;
    Engine::current().addRaycaster(this);
}

void Canvas::onDisable() {
    if (!registered_) return;
    registered_ = false;
    if (auto* e = Engine::currentOrNull()) e->removeRaycaster(this);
}

void Canvas::onDestroy() { onDisable(); }

}  // namespace hx::ui
