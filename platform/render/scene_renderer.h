#pragma once
// Draws a frame: the main camera's background, then every active world drawable (sprite renderers,
// hexagonal tile maps, world text labels, particle effects) by sorting order and depth through the main
// camera, then the interface canvases by their sorting order, then this frame's immediate labels.

#include "platform/render/render_device.h"
#include "platform/renderer.h"

namespace hx {

class Camera;
class SpriteRenderer;
class HexTilemap;
class TextLabel;
class ParticleSystem;
class GameObject;
namespace ui {
class Image;
class Text;
}  // namespace ui

class SceneRenderer : public Renderer {
public:
    explicit SceneRenderer(RenderDevice& device) : device_(device) {}
    void render(Engine& engine) override;

private:
    void drawSprite(const Camera& cam, const SpriteRenderer& s);
    void drawTilemap(const Camera& cam, const HexTilemap& map);
    void drawLabel(const Camera& cam, const TextLabel& label);
    void drawParticles(const Camera& cam, const ParticleSystem& ps);
    void drawInterface(GameObject& object);
    void drawImage(const ui::Image& image);
    void drawText(const ui::Text& text);
    void drawQuad(TextureId tex, BlendMode blend, const Vec2 corners[4], Color color, Vec2 uvMin, Vec2 uvMax);

    RenderDevice& device_;
};

}  // namespace hx
