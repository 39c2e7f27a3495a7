/*
 * Hands out growth and death previews by template name and takes them back. Init prepares a list
 * of names for each template, Pop turns those into objects before it reuses any queued one, and
 * Push hides a returned preview and puts it at the back of its queue. Until Init has run, Pop can
 * find only what was pushed.
 */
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
        // The first copy is made now (its scale is every copy's); the others get their names now, from
        // the shared random source in the same order as ever, and are made when first asked for.
        Unmade& u = unmade_[t->name()];
        u.from = t;
        u.names.reserve(kCopiesPerTemplate);
        for (int i = 0; i < kCopiesPerTemplate; ++i) {
            u.names.push_back(std::to_string(hx::Random::range(1, 100000000)));
            if (i == 0) {
                // This copy is only measured. Its name stays in the list and next stays 0, so make
                // can still build a copy for every name.
                hx::GameObject& copy = t->instantiate(&gameObject());
                scales_[t->name()] = copy.transform().localScale();
                hx::destroy(copy);
            }
        }
    }
}

PreviewAbs* PoolCls::make(Unmade& u, const std::string& name_) {
    // Each pass uses up one name, even when the copy has no PreviewAbs and is destroyed, so the
    // loop ends and null means the names have run out.
    while (u.next < u.names.size()) {
        hx::GameObject& copy = u.from->instantiate(&gameObject());
        copy.setName(copy.name() + u.names[u.next++]);
        if (PreviewAbs* p = copy.getComponent<PreviewAbs>()) {
            // The preview needs the controller to return itself to the pool when its life ends;
            // without one it would merely go inactive.
            p->GameManager = GameManager;
            // Made as a pooled copy always was: put away first, then taken out.
            copy.setActive(false);
            (void)name_;
            return p;
        }
        hx::destroy(copy);
    }
    return nullptr;
}

// The name must be the one later given to Pop. Nothing filters duplicates, so push a preview only
// once for each time it is taken out.
void PoolCls::Push(const std::string& Name_, PreviewAbs& obj) {
    auto it = Everything.find(Name_);
    if (it == Everything.end()) it = Everything.emplace(Name_, std::deque<hx::Ref<PreviewAbs>>{}).first;
    it->second.emplace_back(&obj);
    obj.gameObject().setParent(&gameObject());
    obj.gameObject().setActive(false);
}

// The preview comes back active but not restarted: position, scale and fields are as they were
// left, and the caller has to set them and call Init.
PreviewAbs* PoolCls::Pop(const std::string& Name_) {
    if (auto u = unmade_.find(Name_); u != unmade_.end() && u->second.next < u->second.names.size()) {
        if (PreviewAbs* p = make(u->second, Name_)) {
            p->gameObject().setActive(true);
            return p;
        }
    }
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
    auto u = unmade_.find(Name_);
    // After 3 of 500 names are used and one preview is pushed back, this gives 1 + 497 = 498.
    // Queued previews that were destroyed count until Pop drops them.
    return (it == Everything.end() ? 0 : static_cast<int>(it->second.size())) +
           (u == unmade_.end() ? 0 : static_cast<int>(u->second.names.size() - u->second.next));
}

void PoolCls::PutAllTheAwayPoolObjectsBackInPoolBirth(const std::vector<PreviewBirthCls*>& p,
                                                      const std::string& name_) {
    for (PreviewBirthCls* e : p)
        if (e) Push(name_, *e);
}

void PoolCls::PutAllTheAwayPoolObjectsBackInPoolDeath(const std::vector<PreviewDeathCls*>& p,
                                                      const std::string& name_) {
    for (PreviewDeathCls* e : p)
        if (e) Push(name_, *e);
}

hx::Vec3 PoolCls::templateScale(const std::string& name_) const {
    auto it = scales_.find(name_);
    return it == scales_.end() ? hx::Vec3{1.f, 1.f, 1.f} : it->second;
}

}  // namespace hexheal
