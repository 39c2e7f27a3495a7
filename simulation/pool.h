#pragma once
// The pool of growth and death previews: 500 of each are named when the main scene starts, each made the
// first time it is asked for, and reused for every puzzle, so no preview is ever destroyed during play.
// Queues are first in, first out, one per template name; copies not made yet come first, in the order
// they were named.

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/ref.h"

namespace hx {
class ObjectTemplate;
}

namespace hexheal {

class GameManagerBase;
class PreviewAbs;
class PreviewBirthCls;
class PreviewDeathCls;

class PoolCls : public hx::Component {
public:
    static constexpr int kCopiesPerTemplate = 500;

    // Makes the copies of the growth-preview and death-preview templates of the scene controller.
    void Init();
    void Push(const std::string& Name_, PreviewAbs& obj);
    PreviewAbs* Pop(const std::string& Name_);
    int ObjectPoolCount(const std::string& Name_) const;
    void PutAllTheAwayPoolObjectsBackInPoolBirth(const std::vector<PreviewBirthCls*>& p, const std::string& name_);
    void PutAllTheAwayPoolObjectsBackInPoolDeath(const std::vector<PreviewDeathCls*>& p, const std::string& name_);

    // The local scale a fresh copy of the template named `name_` has ((1, 1, 1) when unknown).
    hx::Vec3 templateScale(const std::string& name_) const;

    GameManagerBase* GameManager = nullptr;  // authored
    std::map<std::string, std::deque<hx::Ref<PreviewAbs>>, std::less<>> Everything;

private:
    // Copies of a template named but not made yet.
    struct Unmade {
        const hx::ObjectTemplate* from = nullptr;
        std::vector<std::string> names;
        std::size_t next = 0;
    };
    PreviewAbs* make(Unmade& u, const std::string& name_);

    std::map<std::string, hx::Vec3, std::less<>> scales_;
    std::map<std::string, Unmade, std::less<>> unmade_;
};

}  // namespace hexheal
