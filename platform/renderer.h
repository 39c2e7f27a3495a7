#pragma once
// Drawing is behind this interface; the engine calls it once per frame in its drawing step.

namespace hx {

class Engine;

class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void render(Engine& engine) = 0;
};

}  // namespace hx
