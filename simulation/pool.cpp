#include "simulation/pool.h"

#include "platform/game_object.h"
#include "platform/random.h"
#include "simulation/game_manager_base.h"
#include "simulation/preview_abs.h"
#include "simulation/preview_birth.h"
#include "simulation/preview_death.h"

namespace hexheal {

void PoolCls::Init() {
    if (!GameManager) return;
    for (const hx::ObjectTemplate* t : {&GameManager->PreviewBirthTemplate, &GameManager->PreviewDeathTemplate}) {
        if (!*t) continue;
        for (int i = 0; i < kCopiesPerTemplate; ++i) {
            hx::GameObject& copy = t->instantiate(&gameObject());
            if (i == 0) scales_[t->name()] = copy.transform().localScale();
            copy.setName(copy.name() + std::to_string(hx::Random::range(1, 100000000)));
            if (PreviewAbs* p = copy.getComponent<PreviewAbs>()) {
                p->GameManager = GameManager;
                Push(t->name(), *p);
            } else {
                hx::destroy(copy);
            }
        }
    }
}

void PoolCls::Push(const std::string& Name_, PreviewAbs& obj) {
    auto it = Everything.find(Name_);
    if (it == Everything.end()) it = Everything.emplace(Name_, std::deque<hx::Ref<PreviewAbs>>{}).first;
    it->second.emplace_back(&obj);
    obj.gameObject().setParent(&gameObject());
    obj.gameObject().setActive(false);
}

PreviewAbs* PoolCls::Pop(const std::string& Name_) {
    auto it = Everything.find(Name_);
    if (it == Everything.end()) return nullptr;
    auto& q = it->second;
    while (!q.empty()) {
        PreviewAbs* p = q.front().get();
        q.pop_front();
        if (!p) continue;  // went with something that was destroyed
        p->gameObject().setActive(true);
        return p;
    }
    return nullptr;
}

int PoolCls::ObjectPoolCount(const std::string& Name_) const {
    auto it = Everything.find(Name_);
    return it == Everything.end() ? 0 : static_cast<int>(it->second.size());
}

void PoolCls::PutAllTheAwayPoolObjectsBackInPoolBirth(const std::vector<PreviewBirthCls*>& p, const std::string& name_) {
    for (PreviewBirthCls* e : p)
        if (e) Push(name_, *e);
}

void PoolCls::PutAllTheAwayPoolObjectsBackInPoolDeath(const std::vector<PreviewDeathCls*>& p, const std::string& name_) {
    for (PreviewDeathCls* e : p)
        if (e) Push(name_, *e);
}

hx::Vec3 PoolCls::templateScale(const std::string& name_) const {
    auto it = scales_.find(name_);
    return it == scales_.end() ? hx::Vec3{1.f, 1.f, 1.f} : it->second;
}

}  // namespace hexheal
