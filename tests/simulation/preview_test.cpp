#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "platform/engine.h"
#include "platform/game_object.h"
#include "simulation/preview_birth.h"
#include "simulation/preview_birth_for_waves.h"
#include "simulation/preview_death.h"

namespace hexheal {
namespace {

// Starts a preview during its own step, as a block does during the grid's tick: the preview's step then
// comes later in the same frame, at the same clock reading as its start.
class Starter : public hx::Component {
public:
    std::function<void()> start;
    void update() override {
        if (start) start();
        start = nullptr;
    }
};

struct PreviewCase {
    std::string name;
    // Makes the preview on `o`, to be started by `starter` with the life given.
    std::function<hx::Component&(hx::GameObject& o, Starter& starter, float life)> make;
    float from, to;  // the scale at the start and the one its life moves it to
};

std::vector<PreviewCase> previewCases() {
    return {
        {"growth",
         [](hx::GameObject& o, Starter& starter, float life) -> hx::Component& {
             auto& p = o.addComponent<PreviewBirthCls>();
             o.transform().setLocalScale({0.2f, 0.2f, 0.2f});
             starter.start = [&p, life] {
                 p.LifeTime = life;
                 p.Init();
             };
             return p;
         },
         0.2f, 1.f},
        {"death",
         [](hx::GameObject& o, Starter& starter, float life) -> hx::Component& {
             auto& p = o.addComponent<PreviewDeathCls>();
             p.StartScale = {1.f, 1.f, 1.f};
             starter.start = [&p, life] {
                 p.LifeTime = life;
                 p.Init();
             };
             return p;
         },
         1.f, 0.2f},
        {"wave",
         [](hx::GameObject& o, Starter& starter, float life) -> hx::Component& {
             auto& p = o.addComponent<PreviewBirthForWavesCls>();
             o.transform().setLocalScale({0.2f, 0.2f, 0.2f});
             starter.start = [&p, life] {
                 p.LifeTime = life;
                 p.init();
             };
             return p;
         },
         0.2f, 1.f},
    };
}

// A preview whose block changes an instant after it starts (its life a few millionths of a second) once
// grew or shrank by its whole change divided by that life in its one frame: a growth preview hundreds of
// thousands of times its size flashed over the whole screen. However short or long its life, a preview's
// scale stays between where it starts and where its life takes it.
TEST(Previews, NeverMovePastWhereTheirLifeTakesThem) {
    for (const PreviewCase& c : previewCases()) {
        for (float life : {1e-6f, 0.01f, 0.5f}) {
            SCOPED_TRACE(c.name + " preview with a life of " + std::to_string(life) + " s");
            hx::Engine engine;
            engine.frame(1.0 / 60.0);
            auto& starter = hx::GameObject::create("Starter").addComponent<Starter>();
            hx::GameObject& o = hx::GameObject::create("Preview");
            // The wave preview destroys itself at the end of its life, the others leave.
            hx::Ref<hx::Component> preview(&c.make(o, starter, life));
            const float lo = std::min(c.from, c.to) - 1e-4f, hi = std::max(c.from, c.to) + 1e-4f;
            int frames = 0;
            for (; frames < 60 && preview && preview->gameObject().activeSelf(); ++frames) {
                engine.frame(1.0 / 60.0);
                if (!preview) break;
                const float scale = preview->transform().localScale().x;
                EXPECT_GE(scale, lo) << "frame " << frames;
                EXPECT_LE(scale, hi) << "frame " << frames;
            }
            EXPECT_LT(frames, 60) << "the preview outlived its life";
        }
    }
}

}  // namespace
}  // namespace hexheal
