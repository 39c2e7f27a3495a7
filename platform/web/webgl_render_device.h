#pragma once
// The browser's back end of the drawing interface: WebGL 2 (OpenGL ES 3) triangles, pictures decoded by
// stb_image (PNG, and JPEG for the page's large pictures), text rasterised by stb_truetype. Like the window's device it
// draws into the letterboxed viewport of its canvas and leaves the bars black. Consecutive draws with the same picture
// and blend share one buffer upload and one draw call.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/render/letterboxed_device.h"
#include "platform/render/texture_cache.h"

namespace hx {

class WebGlRenderDevice : public LetterboxedRenderDevice {
public:
    // Needs a current WebGL 2 context. `fontPath` is a TrueType font; without one, text is not drawn.
    explicit WebGlRenderDevice(std::string fontPath);
    ~WebGlRenderDevice() override;
    WebGlRenderDevice(const WebGlRenderDevice&) = delete;
    WebGlRenderDevice& operator=(const WebGlRenderDevice&) = delete;

    bool ok() const { return program_ != 0; }
    // The canvas's drawing-buffer size in pixels; places the viewport.
    void setOutputSize(int width, int height) { placeViewport(width, height); }

    void beginFrame(Color background) override;
    void endFrame() override;
    TextureId spriteTexture(std::string_view sprite, bool grayscale) override;
    Vec2 textureSize(TextureId texture) const override;
    TextureId textTexture(std::string_view text, int pixelHeight, Vec2* size) override;
    Vec2 measureText(std::string_view text, int pixelHeight) override;
    void drawTriangles(TextureId texture, BlendMode blend, std::span<const RenderVertex> vertices,
                       std::span<const int> indices) override;

    // Whether the frame being drawn (or the last one) asked for a picture that has not arrived yet (a
    // later package of the page is still downloading); such a picture is tried again when asked next.
    bool waitedForPictures() const { return waited_; }
    // The files of those pictures.
    const std::vector<std::string>& waitingFiles() const { return waitingFiles_; }

    // Draw calls issued in the last finished frame (after batching).
    int drawCallsLastFrame() const { return drawCallsLastFrame_; }

private:
    struct Texture {
        unsigned gl = 0;
        Vec2 size;
    };
    struct Vertex {
        float x, y;
        std::uint8_t r, g, b, a;
        float u, v;
    };
    TextureId addTexture(const unsigned char* rgba, int w, int h);
    void releaseTexture(TextureId id);
    bool loadFont();
    void flush();

    std::string fontPath_;
    bool fontTried_ = false;
    std::vector<unsigned char> fontData_;
    void* font_ = nullptr;  // stbtt_fontinfo, kept opaque so that users need no stb headers

    unsigned program_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0, white_ = 0;
    int viewportUniform_ = -1;

    TextureCache<Texture> textures_;
    std::int64_t frame_ = 0;

    // The batch being gathered.
    std::vector<Vertex> batchVertices_;
    std::vector<std::uint32_t> batchIndices_;
    TextureId batchTexture_ = 0;
    BlendMode batchBlend_ = BlendMode::Alpha;
    int drawCalls_ = 0, drawCallsLastFrame_ = 0;
    bool waited_ = false;
    std::set<std::string> waitedFor_;
    std::vector<std::string> waitingFiles_;
};

}  // namespace hx
