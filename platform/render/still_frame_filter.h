#pragma once
// A drawing device in front of another that passes a frame on only when it differs from the frame before.
//
// A screen at rest (the menu, level select with nothing moving) asks for the same drawing every frame;
// drawing it again, in software, costs most of a core. The filter keeps each frame's drawing as a list
// (pictures, blend modes, vertices, nine-slices, layers), compares it with the last frame passed on, and
// passes it on to the device behind only when something changed; the window then shows the last frame
// it was given, which is still right. Questions about pictures and text go straight through.
//
// forget() makes the next frame pass whatever it holds (after the window was uncovered or resized, or the
// device behind lost its pictures).

#include <cstdint>
#include <vector>

#include "platform/render/render_device.h"

namespace hx {

class StillFrameFilter : public RenderDevice {
public:
    explicit StillFrameFilter(RenderDevice& inner) : inner_(inner) {}

    // Whether the frame that ended last was passed on (and so wants presenting).
    bool frameChanged() const { return changed_; }
    void forget() { forgotten_ = true; }
    // Frames passed on and frames held back since the start.
    std::uint64_t framesPassed() const { return passed_; }
    std::uint64_t framesHeld() const { return held_; }

    Vec2 viewportSize() const override { return inner_.viewportSize(); }
    void beginFrame(Color background) override;
    void endFrame() override;
    TextureId spriteTexture(std::string_view sprite, bool grayscale) override {
        return inner_.spriteTexture(sprite, grayscale);
    }
    Vec2 textureSize(TextureId texture) const override { return inner_.textureSize(texture); }
    TextureId textTexture(std::string_view text, int pixelHeight, Vec2* size) override {
        return inner_.textTexture(text, pixelHeight, size);
    }
    Vec2 measureText(std::string_view text, int pixelHeight) override { return inner_.measureText(text, pixelHeight); }
    void drawTriangles(TextureId texture, BlendMode blend, std::span<const RenderVertex> vertices,
                       std::span<const int> indices) override;
    void drawNineSlice(TextureId texture, const NineSlice& slice, Color color) override;
    LayerId createLayer() override { return inner_.createLayer(); }
    void beginLayer(LayerId layer, const PixelRect* area, Color fill) override;
    void endLayer() override;
    bool layerKept(LayerId layer) const override { return inner_.layerKept(layer); }
    void drawLayer(LayerId layer, const PixelRect* area) override;

private:
    enum class Op : std::uint8_t { Begin, Triangles, NineSlice, BeginLayer, EndLayer, DrawLayer };
    template <class T>
    void put(const T& value);
    void putBytes(const void* data, std::size_t size);
    void replay();

    RenderDevice& inner_;
    std::vector<unsigned char> frame_;  // this frame's drawing
    std::vector<unsigned char> last_;   // the last frame passed on
    Vec2 lastViewport_{};
    bool changed_ = true;
    bool forgotten_ = true;
    std::uint64_t passed_ = 0;
    std::uint64_t held_ = 0;
};

}  // namespace hx
