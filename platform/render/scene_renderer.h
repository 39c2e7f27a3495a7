#pragma once
// Draws a frame: the main camera's background, then every active world drawable (sprite renderers,
// hexagonal tile maps, world text labels, particle effects) by sorting order and depth through the main
// camera, then the interface canvases by their sorting order, then this frame's immediate labels.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/math.h"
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
    // `overBackground`: nothing but the background is drawn under the map this frame, so the map can be
    // kept in a layer of its own between frames and only its changed tiles drawn again.
    void drawTilemap(const Camera& cam, const HexTilemap& map, bool overBackground);
    void drawLabel(const Camera& cam, const TextLabel& label);
    void drawParticles(const Camera& cam, const ParticleSystem& ps);
    void drawInterface(GameObject& object);
    void drawImage(const ui::Image& image);
    void drawText(const ui::Text& text);
    void drawQuad(TextureId tex, BlendMode blend, const Vec2 corners[4], Color color, Vec2 uvMin, Vec2 uvMax);

    // One tile as it lands on the screen: a picture quad (4 corners) or a flat hexagon (centre + 6).
    struct TileDraw {
        const void* tile = nullptr;
        TextureId texture = 0;
        int corners = 0;
        RenderVertex v[7];
        float x0 = 0.f, y0 = 0.f, x1 = 0.f, y1 = 0.f;  // bounding box on the screen
        std::uint64_t seen = 0;
        bool sameLook(const TileDraw& o) const;
    };
    void submitTiles(const std::vector<const TileDraw*>& tiles);

    RenderDevice& device_;
    struct Board {
        const HexTilemap* map = nullptr;
        LayerId layer = 0;
        bool valid = false;
        bool unsupported = false;
        Color background;
        Vec2 viewport;
        std::uint64_t frame = 0;
        std::unordered_map<Vec3i, TileDraw> tiles;
    };
    Board board_;
    std::vector<std::pair<Vec3i, TileDraw>> tileScratch_;
    std::vector<const TileDraw*> submitScratch_;
};

}  // namespace hx
