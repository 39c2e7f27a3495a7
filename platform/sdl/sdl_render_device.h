#pragma once
// The SDL_Renderer back end of the drawing interface: pictures from the content folder through
// SDL_image, text through SDL_ttf, triangles through SDL_RenderGeometry. It draws into the letterboxed
// viewport of its output; the bars stay black.

#include <SDL.h>
#include <SDL_ttf.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/letterboxed_device.h"
#include "platform/render/texture_cache.h"

namespace hx {

class SdlRenderDevice : public LetterboxedRenderDevice {
public:
    // `fontPath` is a TrueType font; without one, text is not drawn (and one log line says so).
    SdlRenderDevice(SDL_Renderer* renderer, std::string fontPath);
    ~SdlRenderDevice() override;
    SdlRenderDevice(const SdlRenderDevice&) = delete;
    SdlRenderDevice& operator=(const SdlRenderDevice&) = delete;

    // Reads the output size again (after a resize or a change of display) and places the viewport.
    void refreshOutput();

    void beginFrame(Color background) override;
    void endFrame() override;
    TextureId spriteTexture(std::string_view sprite, bool grayscale) override;
    Vec2 textureSize(TextureId texture) const override;
    TextureId textTexture(std::string_view text, int pixelHeight, Vec2* size) override;
    Vec2 measureText(std::string_view text, int pixelHeight) override;
    void drawTriangles(TextureId texture, BlendMode blend, std::span<const RenderVertex> vertices,
                       std::span<const int> indices) override;
    void drawNineSlice(TextureId texture, const NineSlice& slice, Color color) override;
    LayerId createLayer() override;
    void beginLayer(LayerId layer, const PixelRect* area, Color fill) override;
    void endLayer() override;
    void drawLayer(LayerId layer, const PixelRect* area) override;
    bool layerKept(LayerId layer) const override;
    // The renderer's targets were reset (or the whole device): what the layers held is gone.
    void forgetLayers();

    // The whole output as an RGBA surface (call after drawing, before presenting); null on failure.
    SDL_Surface* readPixels() const;

private:
    struct Texture {
        SDL_Texture* texture = nullptr;
        Vec2 size;
        bool opaque = false;            // every pixel of the picture has full alpha
        SDL_Surface* source = nullptr;  // the picture's pixels, kept for pre-scaled copies (software only)
    };
    // Draws the batch as copies when it is made only of whole-picture quads standing upright on the
    // screen; false (nothing drawn) otherwise.
    bool drawUprightQuads(TextureId id, const Texture& texture, SDL_BlendMode mode,
                          std::span<const RenderVertex> vertices, std::span<const int> indices);
    // Draws the batch as filled rectangles when it is made only of untextured quads standing upright on
    // the screen, each of one colour; false (nothing drawn) otherwise.
    bool fillUprightQuads(SDL_BlendMode mode, std::span<const RenderVertex> vertices, std::span<const int> indices);
    // Where an upright quad (corners 0 and 2 opposite) lands on the output.
    SDL_FRect quadOnOutput(const RenderVertex* corners) const;
    TextureId addTexture(SDL_Surface* surface, bool keepSource = false);
    // The picture made once at w x h pixels with its colour multiplied in (the software renderer then
    // copies it without scaling or tinting it again every frame), or null: not asked for in an earlier
    // frame yet (sizes and colours that change every frame are not worth making) or not makeable.
    SDL_Texture* preparedTexture(TextureId id, int w, int h, SDL_Color color);
    void releaseTexture(TextureId id);
    TTF_Font* fontFor(int pixelHeight);

    SDL_Renderer* renderer_;
    std::string fontPath_;
    bool fontMissingLogged_ = false;
    TextureCache<Texture> textures_;
    std::unordered_map<int, TTF_Font*> fonts_;  // by point size
    float pointsPerPixel_ = 0.f;
    std::int64_t frame_ = 0;
    std::vector<SDL_Vertex> scratch_;
    bool software_ = false;
    struct PreparedKey {
        TextureId id;
        int w, h;
        Uint32 rgba;
        bool operator==(const PreparedKey&) const = default;
    };
    struct PreparedHash {
        std::size_t operator()(const PreparedKey& k) const {
            return std::hash<std::uint64_t>()((std::uint64_t{k.id} << 40) ^ (std::uint64_t(k.w) << 28) ^
                                              (std::uint64_t(k.h) << 16) ^ k.rgba);
        }
    };
    struct Prepared {
        SDL_Texture* texture = nullptr;
        std::int64_t firstAsked = 0;
        std::int64_t lastAsked = 0;
        bool failed = false;
    };
    std::unordered_map<PreparedKey, Prepared, PreparedHash> prepared_;
    // Nine-slice pictures made once at their drawn size, insets and tint: picture, size, colour, then the
    // insets on the screen and in the picture, in whole pixels.
    using NineKey = std::array<int, 12>;
    std::map<NineKey, Prepared> nineSlices_;
    struct Layer {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;  // the output's size when made
    };
    std::vector<Layer> layers_;  // id - 1
    SDL_Texture* preparedNineSlice(TextureId id, const NineKey& key);
    // Tints the picture made for `p` (when `ok`: it was drawn without error), keeps it as a texture and
    // frees the surface; returns the texture, null when there is none.
    SDL_Texture* keepPrepared(Prepared& p, SDL_Surface* made, bool ok, SDL_Color tint);
};

}  // namespace hx
