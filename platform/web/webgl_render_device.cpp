/*
 * Gathers triangles into one batch and hands it to WebGL when the picture or blend changes, the
 * batch grows too large, a texture is made, the batch's own texture is released, or the frame
 * ends. Pictures and lines of text become textures in one cache, named by id; id 0 is drawn with
 * the white pixel. A frame runs from beginFrame, which clears and sets the viewport, through the
 * drawTriangles calls to endFrame, which draws what is left before old text is dropped.
 */
#include "platform/web/webgl_render_device.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#include <stb/stb_image.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include "platform/content_manifest.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/utf8.h"
#include "platform/web/web_packages.h"

namespace hx {
namespace {

// Maps viewport pixels to clip space: in a viewport 800 wide, x 200 becomes 200 / 800 * 2 - 1 =
// -0.5. Nothing flips y here, so y 0 is the bottom edge.
const char* kVertexShader = R"(#version 300 es
uniform vec2 uViewport;
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUv;
out vec4 vColor;
out vec2 vUv;
void main() {
    vColor = aColor;
    vUv = aUv;
    gl_Position = vec4(aPosition / uViewport * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kFragmentShader = R"(#version 300 es
precision mediump float;
uniform sampler2D uTexture;
in vec4 vColor;
in vec2 vUv;
out vec4 outColor;
void main() {
    outColor = texture(uTexture, vUv) * vColor;
}
)";

// Returns 0 after logging when the source does not compile; otherwise the caller owns the shader
// and must delete it.
unsigned compile(GLenum kind, const char* source) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Log::error(std::string("WebGL: a shader does not compile: ") + log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

// An early return leaves program_ at 0, which ok() reports and drawTriangles tests before it
// batches anything.
WebGlRenderDevice::WebGlRenderDevice(std::string fontPath) : fontPath_(std::move(fontPath)) {
    GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
    GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    if (!vs || !fs) return;
    GLuint prog = glCreateProgram();
    glAttachShader(prog, vs);
    glAttachShader(prog, fs);
    glLinkProgram(prog);
    // GL keeps an attached shader alive until its program goes, so both can be given up here
    // whether or not the link succeeded.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(prog, GL_LINK_STATUS, &linked);
    if (!linked) {
        Log::error("WebGL: the drawing program does not link");
        glDeleteProgram(prog);
        return;
    }
    program_ = prog;
    viewportUniform_ = glGetUniformLocation(prog, "uViewport");
    glUseProgram(prog);
    glUniform1i(glGetUniformLocation(prog, "uTexture"), 0);

    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // The vertex array records this index buffer binding, and each attribute pointer below records
    // the vertex buffer bound when it is set. Both buffers must therefore be bound after vao_ and
    // before those calls.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    // GL_TRUE scales the bytes to 0..1 for the shader, so 255 arrives as 1.0.
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(Vertex, r)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, u)));

    // Flat colour is drawn with a one-pixel white picture, so there is one program for everything.
    const unsigned char white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The default minifying filter expects mipmaps; with only level 0 uploaded, the texture would
    // be incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

// Needs the WebGL context still current. A batch not yet flushed is discarded, not drawn.
WebGlRenderDevice::~WebGlRenderDevice() {
    textures_.forEach([](Texture& t) {
        if (t.gl) glDeleteTextures(1, &t.gl);
    });
    if (white_) glDeleteTextures(1, &white_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (program_) glDeleteProgram(program_);
    // The cast gives delete the real type, which the void pointer hides.
    delete static_cast<stbtt_fontinfo*>(font_);
}

void WebGlRenderDevice::beginFrame(Color background) {
    ++frame_;
    waited_ = false;
    waitingFiles_.clear();
    drawCalls_ = 0;
    // glClear ignores the viewport but obeys the scissor, so the scissor must be off for the black
    // clear to reach the bars.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, outputW_, outputH_);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
    // GL counts rows from the bottom; the viewport's y is from the top of the canvas.
    const int glY = outputH_ - (viewport_.y + viewport_.h);
    // For example, a canvas 1000 high with a viewport at y 100 and 700 high gives glY = 1000 - 800
    // = 200.
    glViewport(viewport_.x, glY, viewport_.w, viewport_.h);
    glScissor(viewport_.x, glY, viewport_.w, viewport_.h);
    // Limits the background clear to the viewport, and stays on until endFrame so that triangles
    // cannot spill into the bars.
    glEnable(GL_SCISSOR_TEST);
    glClearColor(background.r, background.g, background.b, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(program_);
    // The shader divides by this size, so an empty viewport is passed as 1 by 1.
    glUniform2f(viewportUniform_, static_cast<float>(std::max(1, viewport_.w)),
                static_cast<float>(std::max(1, viewport_.h)));
    glBindVertexArray(vao_);
}

// The flush comes first: it adds the last draw call before the count is kept, and draws text whose
// texture may be released just below.
void WebGlRenderDevice::endFrame() {
    flush();
    glDisable(GL_SCISSOR_TEST);
    drawCallsLastFrame_ = drawCalls_;
    textures_.dropUnusedText(frame_, [this](TextureId id) { releaseTexture(id); });
}

TextureId WebGlRenderDevice::addTexture(const unsigned char* rgba, int w, int h) {
    flush();  // the batch may still refer to a freed id about to be reused
    GLuint tex = 0;
    glGenTextures(1, &tex);
    if (!tex) return 0;
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Clamping keeps linear filtering at one edge from blending in pixels of the opposite edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return textures_.add(Texture{tex, {static_cast<float>(w), static_cast<float>(h)}});
}

// An unknown id is ignored. If the pending batch uses the texture, it is drawn before the GL name
// is deleted; otherwise its triangles would lose their picture.
void WebGlRenderDevice::releaseTexture(TextureId id) {
    Texture* t = textures_.find(id);
    if (!t) return;
    if (batchTexture_ == id) flush();
    if (t->gl) glDeleteTextures(1, &t->gl);
    textures_.remove(id);
}

// Looks in the cache first, then for a file still downloading, and only then loads. The waiting
// case returns 0 without storing anything in the cache, so a later request checks again.
TextureId WebGlRenderDevice::spriteTexture(std::string_view sprite, bool grayscale) {
    if (const TextureId* known = textures_.knownSprite(sprite, grayscale)) return *known;
    const SpriteInfo* info = ContentManifest::shared().sprite(sprite);
    if (info && !info->file.empty() && webPackagesPending() && !webFileExists(contentPath(info->file))) {
        // Asking for the same picture twice in a frame lists its file twice.
        waitingFiles_.push_back(contentPath(info->file));
        // On its way in a later package: not a missing picture. Said once a picture.
        if (!waited_ && waitedFor_.insert(std::string(sprite)).second)
            Log::info("picture \"" + std::string(sprite) + "\" is still downloading: the game waits for it");
        // Set after the test above, so only the first waiting picture of a frame can be logged.
        waited_ = true;
        return 0;
    }
    return textures_.loadSprite(sprite, grayscale, info, [&](const std::string& path, auto& error) -> TextureId {
        std::string readError;
        auto bytes = readWholeFile(path, &readError);
        if (!bytes) {
            error = readError;
            return 0;
        }
        // stb_image takes the length as an int, so a larger size would not survive the cast below.
        if (bytes->size() > static_cast<std::size_t>(INT32_MAX)) {
            error = "the file is too large";
            return 0;
        }
        int w = 0, h = 0, n = 0;
        // The final 4 asks for RGBA whatever the file holds, which addTexture relies on; n
        // receives the file's own channel count and is not used.
        unsigned char* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes->data()),
                                                      static_cast<int>(bytes->size()), &w, &h, &n, 4);
        if (!pixels) {
            const char* reason = stbi_failure_reason();
            error = reason ? reason : "not a picture";
            return 0;
        }
        // Gray is made in the pixels before upload, so the gray and coloured forms of a sprite are
        // separate textures.
        if (grayscale) grayscaleRgba(pixels, w, h, std::ptrdiff_t{4} * w);
        // glTexImage2D copies the pixels, so they can be freed at once, even when the id is 0.
        const TextureId id = addTexture(pixels, w, h);
        stbi_image_free(pixels);
        return id;
    });
}

Vec2 WebGlRenderDevice::textureSize(TextureId texture) const { return textures_.size(texture); }

// The file is tried once: after a failure each later call returns false without reading or logging
// again.
bool WebGlRenderDevice::loadFont() {
    if (font_) return true;
    if (fontTried_) return false;
    fontTried_ = true;
    std::string error;
    auto bytes = readWholeFile(fontPath_, &error);
    if (!bytes) {
        Log::warning(fontPath_ + ": cannot open the font; text is not drawn: " + error);
        return false;
    }
    // stbtt_fontinfo points into these bytes instead of copying them, so fontData_ must stay
    // unchanged for as long as font_ is used.
    fontData_.assign(bytes->begin(), bytes->end());
    auto* info = new stbtt_fontinfo;
    const int offset = stbtt_GetFontOffsetForIndex(fontData_.data(), 0);
    if (offset < 0 || !stbtt_InitFont(info, fontData_.data(), offset)) {
        delete info;
        fontData_.clear();
        Log::warning(fontPath_ + ": not a TrueType font; text is not drawn");
        return false;
    }
    font_ = info;
    return true;
}

namespace {

// Where each glyph of one line goes, in pixels of a line `pixelHeight` high.
struct LineLayout {
    float scale = 0.f;
    int baseline = 0;
    int width = 0;
    std::vector<std::pair<int, float>> glyphs;  // glyph index, pen x
};

// Walks the code points with a fractional pen, so rounding errors do not add up along the line.
LineLayout layOut(const stbtt_fontinfo& font, const std::vector<std::uint32_t>& text, int pixelHeight) {
    LineLayout l;
    // As with the window's fonts, the size is chosen so that ascent to descent fills the line.
    l.scale = stbtt_ScaleForPixelHeight(&font, static_cast<float>(pixelHeight));
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&font, &ascent, &descent, &gap);
    // The baseline is counted down from the top. With ascent 1500, descent -500 and height 20, the
    // scale is 20 / 2000 = 0.01 and the baseline is row 15.
    l.baseline = static_cast<int>(std::lround(static_cast<float>(ascent) * l.scale));
    float pen = 0.f;
    int previous = 0;
    for (std::uint32_t cp : text) {
        int glyph = stbtt_FindGlyphIndex(&font, static_cast<int>(cp));
        // Kerning is in font units and needs the scale. It is skipped for the first glyph and
        // after glyph 0, the font's missing-character glyph.
        if (previous) pen += l.scale * static_cast<float>(stbtt_GetGlyphKernAdvance(&font, previous, glyph));
        l.glyphs.emplace_back(glyph, pen);
        int advance = 0, bearing = 0;
        stbtt_GetGlyphHMetrics(&font, glyph, &advance, &bearing);
        pen += l.scale * static_cast<float>(advance);
        previous = glyph;
    }
    l.width = static_cast<int>(std::ceil(pen));
    return l;
}

}  // namespace

// On a cache miss, the glyphs are drawn into a one-byte coverage image, which is then widened to
// RGBA and uploaded.
TextureId WebGlRenderDevice::textTexture(std::string_view text, int pixelHeight, Vec2* size) {
    return textures_.text(text, pixelHeight, frame_, size, [&](const std::string& line) -> TextureId {
        if (pixelHeight <= 0 || pixelHeight > 1024 || !loadFont()) return 0;
        const auto& font = *static_cast<stbtt_fontinfo*>(font_);
        LineLayout l = layOut(font, decodeUtf8(line), pixelHeight);
        // A line with no width still gets one column, and one wider than 8192 is cut off. With the
        // height limit, coverage takes at most 8192 * 1024 bytes, or 8 MiB, and the RGBA copy 32
        // MiB.
        const int w = std::clamp(l.width, 1, 8192), h = pixelHeight;
        std::vector<unsigned char> coverage(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
        std::vector<unsigned char> glyphPixels;
        for (const auto& [glyph, penX] : l.glyphs) {
            // The pen splits into a whole column and a fraction: at 10.25 the glyph is rasterised
            // shifted by 0.25 and placed from column 10.
            const float shift = penX - std::floor(penX);
            int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            stbtt_GetGlyphBitmapBoxSubpixel(&font, glyph, l.scale, l.scale, shift, 0.f, &x0, &y0, &x1, &y1);
            const int gw = x1 - x0, gh = y1 - y0;
            // A space has no pixels; its advance is already in the next glyph's pen position.
            if (gw <= 0 || gh <= 0) continue;
            glyphPixels.assign(static_cast<std::size_t>(gw) * static_cast<std::size_t>(gh), 0);
            stbtt_MakeGlyphBitmapSubpixel(&font, glyphPixels.data(), gw, gh, gw, l.scale, l.scale, shift, 0.f, glyph);
            // y0 is negative above the baseline: with baseline 15 and y0 -12, the glyph starts at
            // row 3.
            const int ox = static_cast<int>(std::floor(penX)) + x0, oy = l.baseline + y0;
            for (int y = 0; y < gh; ++y) {
                const int ty = oy + y;
                if (ty < 0 || ty >= h) continue;
                for (int x = 0; x < gw; ++x) {
                    const int tx = ox + x;
                    if (tx < 0 || tx >= w) continue;
                    unsigned char& dst = coverage[static_cast<std::size_t>(ty) * static_cast<std::size_t>(w) +
                                                  static_cast<std::size_t>(tx)];
                    // Neighbouring glyph boxes can overlap, so the stronger coverage wins and an
                    // empty corner does not erase the previous glyph.
                    dst = std::max(dst, glyphPixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(gw) +
                                                    static_cast<std::size_t>(x)]);
                }
            }
        }
        std::vector<unsigned char> rgba(coverage.size() * 4);
        for (std::size_t i = 0; i < coverage.size(); ++i) {
            // Colour is white even where coverage is 0, so the vertex colour tints the text and
            // filtering does not darken its edges.
            rgba[4 * i] = rgba[4 * i + 1] = rgba[4 * i + 2] = 255;
            rgba[4 * i + 3] = coverage[i];
        }
        return addTexture(rgba.data(), w, h);
    });
}

// Uses the same layOut as textTexture but makes no texture, and does not apply the 8192 limit.
// Without a font the width is 0 while the height is still returned.
Vec2 WebGlRenderDevice::measureText(std::string_view text, int pixelHeight) {
    if (text.empty() || pixelHeight <= 0 || !loadFont()) return {0.f, static_cast<float>(pixelHeight)};
    LineLayout l = layOut(*static_cast<stbtt_fontinfo*>(font_), decodeUtf8(text), pixelHeight);
    return {static_cast<float>(l.width), static_cast<float>(pixelHeight)};
}

// Copies the vertices into the batch, so the caller's spans need to live only for this call.
void WebGlRenderDevice::drawTriangles(TextureId texture, BlendMode blend, std::span<const RenderVertex> vertices,
                                      std::span<const int> indices) {
    if (vertices.empty() || indices.empty() || !program_) return;
    // An unknown texture becomes 0, so its triangles appear in their plain vertex colours and can
    // share a batch with flat ones.
    if (const Texture* t = textures_.find(texture); !t || !t->gl) texture = 0;
    // The limit is 1,048,576 vertices. A single call above it is not split; it goes whole into the
    // emptied batch.
    if (texture != batchTexture_ || blend != batchBlend_ || batchVertices_.size() + vertices.size() > (1u << 20)) {
        flush();
        batchTexture_ = texture;
        batchBlend_ = blend;
    }
    // Indices count from the caller's first vertex: with 4 vertices already batched, index 2
    // becomes 6.
    const auto base = static_cast<std::uint32_t>(batchVertices_.size());
    for (const RenderVertex& v : vertices)
        batchVertices_.push_back({v.position.x, v.position.y, colorByte(v.color.r), colorByte(v.color.g),
                                  colorByte(v.color.b), colorByte(v.color.a), v.uv.x, v.uv.y});
    for (int i : indices) {
        // An index outside the vertices given would read another draw's vertices: it is dropped with its
        // triangle's other corners by clamping it onto the first vertex.
        const bool inside = i >= 0 && static_cast<std::size_t>(i) < vertices.size();
        batchIndices_.push_back(base + (inside ? static_cast<std::uint32_t>(i) : 0u));
    }
}

// Does nothing but clear the vertices when no indices wait, so it may be called at any point.
// batchTexture_ and batchBlend_ keep their values afterwards.
void WebGlRenderDevice::flush() {
    if (batchIndices_.empty()) {
        batchVertices_.clear();
        return;
    }
    const Texture* batched = textures_.find(batchTexture_);
    glBindTexture(GL_TEXTURE_2D, batched ? batched->gl : white_);
    // Both modes weight the source colour by its alpha. Additive keeps all of the colour beneath
    // and leaves the canvas alpha alone: 0.4 at alpha 0.5 over 0.3 gives 0.5, where Alpha gives
    // 0.35.
    if (batchBlend_ == BlendMode::Additive)
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    else
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batchVertices_.size() * sizeof(Vertex)),
                 batchVertices_.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(batchIndices_.size() * sizeof(std::uint32_t)),
                 batchIndices_.data(), GL_STREAM_DRAW);
    // The null pointer is an offset of 0 into the bound index buffer, not a client array.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batchIndices_.size()), GL_UNSIGNED_INT, nullptr);
    ++drawCalls_;
    batchVertices_.clear();
    batchIndices_.clear();
}

}  // namespace hx
