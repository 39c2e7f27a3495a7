#pragma once
// The splash scene's timer: once the application has run `delaytoGo` seconds of game time it loads the
// menu scene "Menu"; a tap or click on the splash loads it at once.

#include "platform/component.h"

namespace hx {
class Engine;
}

namespace hexheal {

class CompanySceneCls : public hx::Component {
public:
    float delaytoGo = 3.5f;
    void update() override;

private:
    bool loading_ = false;
};

// Registers the splash scene "Splash": the splash picture (which carries the maker's logo), and the timer.
void registerSplashScene(hx::Engine& engine);

}  // namespace hexheal
