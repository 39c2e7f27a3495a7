#pragma once
// What the scene renderer needs from a graphics back end: textured, coloured triangles, pictures by name
// and text turned into pictures. Positions are pixels of the game's viewport with the origin at its
// bottom-left corner (the engine's screen coordinates); the back end maps them to its own output.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/math.h"

namespace hx {

using TextureId = std::uint32_t;  // 0 = no texture (flat colour)
using LayerId = std::uint32_t;    // 0 = none

// A rectangle of whole viewport pixels, origin bottom-left.
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
};

struct RenderVertex {
    Vec2 position;  // viewport pixels, origin bottom-left
    Color color;    // multiplied with the texture
    Vec2 uv;        // texture coordinates, (0, 0) top-left of the picture
};

enum class BlendMode { Alpha, Additive };

// A colour channel (0 to 1) as the byte a back end draws with.
inline std::uint8_t colorByte(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
}

// A picture drawn nine-slice into a screen rectangle: its corners keep their size, its edges and middle
// stretch. Insets are left, top, right, bottom; `insets` in viewport pixels, `pictureInsets` in pixels of
// the picture.
struct NineSlice {
    Vec2 min;  // bottom-left corner, viewport pixels
    Vec2 size;
    float insets[4] = {};
    float pictureInsets[4] = {};
};

class RenderDevice {
public:
    virtual ~RenderDevice() = default;

    // The game's viewport in pixels (also the engine's screen size).
    virtual Vec2 viewportSize() const = 0;
    virtual void beginFrame(Color background) = 0;
    virtual void endFrame() = 0;

    // The picture of a manifest sprite (a grey version when asked), or 0 when there is none.
    virtual TextureId spriteTexture(std::string_view sprite, bool grayscale) = 0;
    virtual Vec2 textureSize(TextureId texture) const = 0;
    // White text on a clear background, one line, `pixelHeight` pixels high; 0 for empty text.
    virtual TextureId textTexture(std::string_view text, int pixelHeight, Vec2* size) = 0;
    virtual Vec2 measureText(std::string_view text, int pixelHeight) = 0;

    virtual void drawTriangles(TextureId texture, BlendMode blend, std::span<const RenderVertex> vertices,
                               std::span<const int> indices) = 0;
    // Nine-slice pictures; by default as nine textured quads through drawTriangles.
    virtual void drawNineSlice(TextureId texture, const NineSlice& slice, Color color);

    // Layers: opaque pictures of the whole viewport kept from frame to frame, so that drawing that
    // seldom changes is not done again every frame. 0 when the back end has none.
    virtual LayerId createLayer() { return 0; }
    // Drawing goes into the layer until endLayer, only inside `area` (the whole viewport when null),
    // which is first filled with `fill`.
    virtual void beginLayer(LayerId, const PixelRect* area, Color fill) { (void)area, (void)fill; }
    virtual void endLayer() {}
    // True while the layer still holds everything drawn into it (false before the first drawing, and
    // after the graphics device let go of its pictures).
    virtual bool layerKept(LayerId) const { return false; }
    // Copies the layer onto the viewport, only inside `area` when one is given.
    virtual void drawLayer(LayerId, const PixelRect* area) { (void)area; }
};

}  // namespace hx
